// The command message that the console and the computer-list store send to a
// runtime service of the suite, and the reply that comes back in the same form.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

// Commands this system sends.
constexpr uint32_t INVOKE_EXECUTE_PENDING_OPERATION = 801;
constexpr uint32_t INVOKE_SETTINGS_CHANGED = 918;

// Parameter type of a 32-bit integer, the only type the system builds.
constexpr uint32_t INVOKE_PARAM_INT32 = 1;

// Which sections a serialised message carries.
enum InvokePart : uint32_t {
    INVOKE_PART_REQUEST = 0,
    INVOKE_PART_REPLY = 1,
    INVOKE_PART_BOTH = 2,
};

// The fixed part every serialised message begins with.
constexpr uint32_t INVOKE_HEADER_SIZE = 36;

struct InvokeParam {
    uint32_t type = 0;
    uint32_t length = 0;
    std::unique_ptr<uint8_t[]> data; // `length` bytes, owned by the message
};

using InvokeParamList = std::vector<InvokeParam>;

class CInvokeData {
public:
    explicit CInvokeData(uint32_t command);
    virtual ~CInvokeData();

    CInvokeData(const CInvokeData&) = delete;
    CInvokeData& operator=(const CInvokeData&) = delete;

    // Appends a 32-bit integer request parameter; answers the number of request
    // parameters. Throws std::bad_alloc when memory runs out.
    uint32_t AddParam(int value);

    // Bytes that Serialize writes for the part.
    uint32_t GetSize(InvokePart part) const;

    // Writes the part into the buffer; answers the number of bytes written, or
    // E_OUTOFMEMORY (buffer untouched) when the capacity is too small.
    HRESULT Serialize(uint8_t* buffer, uint32_t capacity, InvokePart part) const;

    // Parses a serialised message into this one. TRUE after a complete parse. A
    // buffer that is shorter than its header and counts announce, or otherwise
    // malformed, answers FALSE, empties both lists and leaves the result E_FAIL:
    // a reply that did not arrive whole is never taken for the service's answer.
    BOOL Deserialize(const uint8_t* buffer, uint32_t length);

    HRESULT GetResult() const { return m_result; }

    // Frees every parameter's block and empties the list.
    void ClearParams(InvokeParamList& list);

    // What a runtime service (or a test standing in for one) needs to build and
    // read messages.
    uint32_t GetCommand() const { return m_command; }
    const GUID& GetGuid() const { return m_guid; }
    uint32_t GetReserved() const { return m_reserved; }
    InvokePart GetParsedPart() const { return m_parsedPart; }
    const InvokeParamList& GetRequestParams() const { return m_request; }
    const InvokeParamList& GetReplyParams() const { return m_reply; }
    void SetResult(HRESULT result) { m_result = result; }
    uint32_t AddReplyParam(int value);

private:
    uint32_t m_command;
    HRESULT m_result;
    GUID m_guid;
    uint32_t m_reserved;
    InvokeParamList m_request;
    InvokeParamList m_reply;
    InvokePart m_parsedPart = INVOKE_PART_REQUEST;
};

// The 32-bit integer a parameter carries; false when it is not one.
bool InvokeParamInt(const InvokeParam& param, int32_t* value);
