// A stand-in for the suite's runtime service, for tests and manual runs: listens on
// 127.0.0.1, records the command messages it receives and answers each with a
// scripted reply or a scripted failure. What it keeps is bounded however long it
// runs: the newest requests, each cut to a fixed size, and a count of them all.
//
// Wire, both directions: a 32-bit little-endian length, then that many bytes of a
// serialised command message. A connection may carry several requests; each gets
// one answer.
#pragma once

#include <windows.h>

#include "handles/WinHandles.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace handles {
class WinsockUse;
}

struct PeerAnswer {
    enum class Kind {
        Reply, // a reply message (part 1) with `status` as its result
        Close, // close the connection without answering
        Raw,   // send `raw` as the framed answer, whatever it holds
    };
    Kind kind = Kind::Reply;
    HRESULT status = S_OK;
    std::vector<uint8_t> raw;

    static PeerAnswer Status(HRESULT hr) { return {Kind::Reply, hr, {}}; }
    static PeerAnswer CloseConnection() { return {Kind::Close, S_OK, {}}; }
    static PeerAnswer RawBytes(std::vector<uint8_t> bytes) { return {Kind::Raw, S_OK, std::move(bytes)}; }
};

struct ReceivedCommand {
    std::vector<uint8_t> wire; // the request as it arrived, at most kKeptWireBytes of it
    size_t size = 0;           // its whole size
    bool parsed = false;       // the bytes form a whole command message
    uint32_t command = 0;
    std::vector<int32_t> params; // the 32-bit integer request parameters, in order
};

class RuntimeServicePeer {
public:
    // The newest requests kept, and the bytes kept of each.
    static constexpr size_t kKeptRequests = 1000;
    static constexpr size_t kKeptWireBytes = 64 * 1024;

    // Winsock's SOCKET, kept out of this header so that users need not order their
    // includes around winsock2.h.
    using Socket = UINT_PTR;

    RuntimeServicePeer();
    ~RuntimeServicePeer();

    RuntimeServicePeer(const RuntimeServicePeer&) = delete;
    RuntimeServicePeer& operator=(const RuntimeServicePeer&) = delete;

    // Listens on 127.0.0.1:port (0: a free port the system picks). False with the
    // Winsock error in LastError() when the port cannot be bound.
    bool Start(uint16_t port);
    void Stop();
    uint16_t Port() const { return m_port; }
    int LastError() const { return m_lastError; }

    // Answers used in order, one per request; when they run out, the default.
    void SetDefaultAnswer(const PeerAnswer& answer);
    void QueueAnswers(const std::vector<PeerAnswer>& answers);

    // The newest requests, oldest first (at most kKeptRequests).
    std::vector<ReceivedCommand> Received() const;
    // Every request since the start.
    size_t ReceivedCount() const;
    // True once at least count requests have arrived, false when timeoutMs passed.
    bool WaitForCount(size_t count, DWORD timeoutMs) const;
    // True once no connection is being served, false when timeoutMs passed.
    bool WaitForNoConnections(DWORD timeoutMs) const;

private:
    struct Connection;
    static DWORD WINAPI ListenThread(LPVOID self);
    static DWORD WINAPI ConnectionThread(LPVOID connection);
    void ConnectionEnded();
    void Serve();
    void ServeConnection(Socket client);
    PeerAnswer NextAnswer();
    void Record(ReceivedCommand command);

    Socket m_listener = ~Socket{0};
    handles::KernelHandle m_thread;
    uint16_t m_port = 0;
    int m_lastError = 0;
    // Winsock, started by the first Start and ended by Stop.
    std::unique_ptr<handles::WinsockUse> m_winsock;

    mutable CRITICAL_SECTION m_lock;
    handles::KernelHandle m_arrived; // auto reset; pulsed on every recorded request
    handles::KernelHandle m_stop;    // manual reset
    // Connections being served, and set while there is none.
    LONG m_connections = 0;
    handles::KernelHandle m_noConnections; // manual reset
    std::vector<Socket> m_clients;
    std::deque<ReceivedCommand> m_received;
    size_t m_receivedTotal = 0;
    std::deque<PeerAnswer> m_answers;
    PeerAnswer m_default;
};

// Builds the framed answer the peer would send for a request: the reply message of
// the request's command with `status` as its result.
std::vector<uint8_t> BuildReplyMessage(uint32_t command, HRESULT status);
