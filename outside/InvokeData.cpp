/*
 * Serialises a CInvokeData message into a flat little-endian byte layout and parses one back. The
 * layout starts with the command, the part, the reserved word, the 16-byte GUID, the request count
 * and the reply count. Request parameters follow as length, type and bytes, and a reply part adds
 * the 32-bit result and then the reply parameters. WriteCursor and ReadCursor count the bytes that
 * remain, so every field is bounds-checked. Serialize checks FullSize before writing, and
 * Deserialize parses into local lists so that only a complete message replaces the stored ones.
 */
#include "outside/InvokeData.h"

#include <rpc.h>

#include <cstring>
#include <limits>

// The six header fields in write order add up to 36 bytes; FullSize starts every message from this
// constant.
static_assert(INVOKE_HEADER_SIZE == 4 + 4 + 4 + 16 + 4 + 4, "command, part, reserved word, GUID and the two counts");
static_assert(sizeof(GUID) == 16);

namespace {

// Writes fields one after another into the caller's buffer; a field is copied only
// when it fits in what remains.
class WriteCursor {
public:
    WriteCursor(uint8_t* start, uint32_t size) : m_pos(start), m_left(size) {}

    bool Put(const void* bytes, uint32_t size)
    {
        // A field that does not fit moves nothing and answers false. Skipping memcpy for size 0
        // lets a parameter of length 0 with null data pass.
        if (size > m_left)
            return false;
        if (size != 0)
            std::memcpy(m_pos, bytes, size);
        m_pos += size;
        m_left -= size;
        return true;
    }

    bool PutU32(uint32_t value)
    {
        // Lowest byte first whatever the host order: 801 (0x321) goes out as 21 03 00 00.
        const uint8_t le[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                               static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        return Put(le, sizeof(le));
    }

private:
    uint8_t* m_pos;
    uint32_t m_left;
};

// Reads fields from a received buffer; every read is checked against what remains,
// so a short or lying buffer is never read past its end.
class ReadCursor {
public:
    ReadCursor(const uint8_t* start, uint32_t size) : m_pos(start), m_left(size) {}

    uint32_t Left() const { return m_left; }

    bool Get(void* bytes, uint32_t size)
    {
        // The same rule as Put: a read past the end moves nothing and answers false.
        if (size > m_left)
            return false;
        if (size != 0)
            std::memcpy(bytes, m_pos, size);
        m_pos += size;
        m_left -= size;
        return true;
    }

    bool GetU32(uint32_t* value)
    {
        uint8_t le[4];
        // The inverse of PutU32, rebuilding the value from four bytes, lowest first.
        if (!Get(le, sizeof(le)))
            return false;
        *value = static_cast<uint32_t>(le[0]) | (static_cast<uint32_t>(le[1]) << 8) |
            (static_cast<uint32_t>(le[2]) << 16) | (static_cast<uint32_t>(le[3]) << 24);
        return true;
    }

private:
    const uint8_t* m_pos;
    uint32_t m_left;
};

// The GUID goes on the wire as its 16 bytes, its three numeric fields little-endian.
bool WriteGuid(WriteCursor& out, const GUID& guid)
{
    // Data1, Data2 and Data3 are written lowest byte first; Data4 is already a byte array and is
    // copied as it stands.
    uint8_t bytes[16];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(guid.Data1 >> (8 * i));
    bytes[4] = static_cast<uint8_t>(guid.Data2);
    bytes[5] = static_cast<uint8_t>(guid.Data2 >> 8);
    bytes[6] = static_cast<uint8_t>(guid.Data3);
    bytes[7] = static_cast<uint8_t>(guid.Data3 >> 8);
    std::memcpy(bytes + 8, guid.Data4, 8);
    return out.Put(bytes, sizeof(bytes));
}

bool ReadGuid(ReadCursor& in, GUID* guid)
{
    uint8_t bytes[16];
    if (!in.Get(bytes, sizeof(bytes)))
        return false;
    // The exact inverse of WriteGuid, so a GUID survives a round trip unchanged.
    guid->Data1 = static_cast<unsigned long>(bytes[0]) | (static_cast<unsigned long>(bytes[1]) << 8) |
        (static_cast<unsigned long>(bytes[2]) << 16) | (static_cast<unsigned long>(bytes[3]) << 24);
    guid->Data2 = static_cast<unsigned short>(bytes[4] | (bytes[5] << 8));
    guid->Data3 = static_cast<unsigned short>(bytes[6] | (bytes[7] << 8));
    std::memcpy(guid->Data4, bytes + 8, 8);
    return true;
}

uint64_t ParamsSize(const InvokeParamList& list)
{
    // Each parameter costs its length and type words plus its bytes, so an integer parameter takes
    // 12. The sum is 64-bit so that large lengths cannot wrap.
    uint64_t size = 0;
    for (const InvokeParam& p : list)
        size += static_cast<uint64_t>(p.length) + 8;
    return size;
}

uint64_t FullSize(const InvokeParamList& request, const InvokeParamList& reply, InvokePart part)
{
    // A request part with one integer parameter is 36 + 12 = 48 bytes. The same message as both
    // parts with no reply parameters is 48 + 4 = 52, the 4 being the result word.
    uint64_t size = INVOKE_HEADER_SIZE;
    if (part == INVOKE_PART_REQUEST || part == INVOKE_PART_BOTH)
        size += ParamsSize(request);
    if (part == INVOKE_PART_REPLY || part == INVOKE_PART_BOTH)
        size += 4 + ParamsSize(reply);
    return size;
}

bool PutParams(WriteCursor& out, const InvokeParamList& list)
{
    for (const InvokeParam& p : list) {
        // Length, type, data: the same order GetParams reads.
        if (!out.PutU32(p.length) || !out.PutU32(p.type) || !out.Put(p.data.get(), p.length)) {
            return false;
        }
    }
    return true;
}

// Each parameter takes at least its length and type words, so a count larger than
// the remaining bytes allow is refused before anything is reserved, and each block
// is allocated only once its bytes are known to be there.
bool GetParams(ReadCursor& in, uint32_t count, InvokeParamList* list)
{
    // With 20 bytes left at most 2 parameters can follow, so a count of 3 is refused before
    // reserve.
    if (count > in.Left() / 8)
        return false;
    list->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        InvokeParam p;
        if (!in.GetU32(&p.length) || !in.GetU32(&p.type))
            return false;
        // The announced length is checked against the remaining bytes before allocating, so a
        // false length cannot force a large allocation.
        if (p.length > in.Left())
            return false;
        if (p.length != 0) {
            p.data = std::make_unique<uint8_t[]>(p.length);
            if (!in.Get(p.data.get(), p.length))
                return false;
        }
        list->push_back(std::move(p));
    }
    return true;
}

InvokeParam MakeIntParam(int value)
{
    InvokeParam p;
    // A negative value is stored as its two's complement: -1 becomes FF FF FF FF.
    p.type = INVOKE_PARAM_INT32;
    p.length = 4;
    p.data = std::make_unique<uint8_t[]>(4);
    const uint32_t u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p.data[i] = static_cast<uint8_t>(u >> (8 * i));
    return p;
}

} // namespace

// The result stays E_FAIL until SetResult or a parsed reply sets it.
CInvokeData::CInvokeData(uint32_t command) : m_command(command), m_result(E_FAIL), m_guid(), m_reserved(0)
{
    UuidCreateNil(&m_guid);
}

CInvokeData::~CInvokeData()
{
    ClearParams(m_request);
    ClearParams(m_reply);
}

// Answers the new request count, so the first call answers 1.
uint32_t CInvokeData::AddParam(int value)
{
    m_request.push_back(MakeIntParam(value));
    return static_cast<uint32_t>(m_request.size());
}

uint32_t CInvokeData::AddReplyParam(int value)
{
    m_reply.push_back(MakeIntParam(value));
    return static_cast<uint32_t>(m_reply.size());
}

// Saturates at the 32-bit maximum, so no buffer passes Serialize's size check.
uint32_t CInvokeData::GetSize(InvokePart part) const
{
    const uint64_t size = FullSize(m_request, m_reply, part);
    // A message that cannot be described in 32 bits fits no buffer; saturating keeps
    // Serialize's capacity check honest.
    return size > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                       : static_cast<uint32_t>(size);
}

HRESULT CInvokeData::Serialize(uint8_t* buffer, uint32_t capacity, InvokePart part) const
{
    const uint64_t size = FullSize(m_request, m_reply, part);
    // The written byte count is returned as a positive HRESULT, so sizes above 0x7FFFFFFF are
    // refused: they would read as failure codes.
    if (buffer == nullptr || size > capacity || size > 0x7FFFFFFFu)
        return E_OUTOFMEMORY;

    const bool withRequest = part == INVOKE_PART_REQUEST || part == INVOKE_PART_BOTH;
    const bool withReply = part == INVOKE_PART_REPLY || part == INVOKE_PART_BOTH;

    WriteCursor out(buffer, capacity);
    // A part that is not carried writes a count of 0 in the header.
    bool ok = out.PutU32(m_command) && out.PutU32(part) && out.PutU32(m_reserved) && WriteGuid(out, m_guid) &&
        out.PutU32(withRequest ? static_cast<uint32_t>(m_request.size()) : 0) &&
        out.PutU32(withReply ? static_cast<uint32_t>(m_reply.size()) : 0);
    if (ok && withRequest)
        ok = PutParams(out, m_request);
    if (ok && withReply)
        ok = out.PutU32(static_cast<uint32_t>(m_result)) && PutParams(out, m_reply);
    // The size was checked first, so every field fitted.
    return ok ? static_cast<HRESULT>(size) : E_UNEXPECTED;
}

BOOL CInvokeData::Deserialize(const uint8_t* buffer, uint32_t length)
{
    // Cleared first, so every early FALSE leaves both lists empty and the result at E_FAIL.
    ClearParams(m_request);
    ClearParams(m_reply);
    m_result = E_FAIL;
    if (buffer == nullptr)
        return FALSE;

    ReadCursor in(buffer, length);
    uint32_t command = 0, part = 0, reserved = 0, requestCount = 0, replyCount = 0;
    GUID guid{};
    if (!in.GetU32(&command) || !in.GetU32(&part) || !in.GetU32(&reserved) || !ReadGuid(in, &guid) ||
        !in.GetU32(&requestCount) || !in.GetU32(&replyCount)) {
        return FALSE;
    }
    // Any part value above 2 is malformed.
    if (part > INVOKE_PART_BOTH)
        return FALSE;
    // The header fields are stored before the parameters are parsed, so a later failure keeps
    // these new values while both lists stay empty.
    m_command = command;
    m_reserved = reserved;
    m_guid = guid;
    m_parsedPart = static_cast<InvokePart>(part);

    // Parsed into locals first: only a complete message replaces the lists and the
    // result.
    InvokeParamList request, reply;
    uint32_t result = static_cast<uint32_t>(E_FAIL);
    if (part == INVOKE_PART_REQUEST || part == INVOKE_PART_BOTH) {
        if (!GetParams(in, requestCount, &request))
            return FALSE;
    }
    if (part == INVOKE_PART_REPLY || part == INVOKE_PART_BOTH) {
        if (!in.GetU32(&result) || !GetParams(in, replyCount, &reply))
            return FALSE;
    }

    m_request = std::move(request);
    m_reply = std::move(reply);
    // A request-only message keeps the result at E_FAIL. Bytes after the last parameter are not
    // checked.
    if (part != INVOKE_PART_REQUEST)
        m_result = static_cast<HRESULT>(result);
    return TRUE;
}

void CInvokeData::ClearParams(InvokeParamList& list)
{
    list.clear();
}

bool InvokeParamInt(const InvokeParam& param, int32_t* value)
{
    // Only a 4-byte INT32 parameter with data is accepted; other types or lengths answer false and
    // leave value untouched.
    if (param.type != INVOKE_PARAM_INT32 || param.length != 4 || !param.data)
        return false;
    // The inverse of MakeIntParam.
    const uint32_t u = static_cast<uint32_t>(param.data[0]) | (static_cast<uint32_t>(param.data[1]) << 8) |
        (static_cast<uint32_t>(param.data[2]) << 16) | (static_cast<uint32_t>(param.data[3]) << 24);
    *value = static_cast<int32_t>(u);
    return true;
}
