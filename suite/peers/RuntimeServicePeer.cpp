#include "handles/Socket.h"

#include <ws2tcpip.h>

#include "suite/peers/RuntimeServicePeer.h"

#include <algorithm>

#include "outside/InvokeData.h"
#include "outside/InvokeFrame.h"

namespace {

// A client that stops sending mid-message is given up after this long.
constexpr DWORD kReceiveTimeoutMs = 5000;
// Requests larger than this are refused: the connection is closed.
constexpr uint32_t kMaxRequestBytes = 1u << 20;

} // namespace

static_assert(sizeof(RuntimeServicePeer::Socket) == sizeof(SOCKET));

struct RuntimeServicePeer::Connection {
    RuntimeServicePeer* peer;
    SOCKET socket;
};

std::vector<uint8_t> BuildReplyMessage(uint32_t command, HRESULT status)
{
    CInvokeData reply(command);
    reply.SetResult(status);
    std::vector<uint8_t> bytes(reply.GetSize(INVOKE_PART_REPLY));
    reply.Serialize(bytes.data(), static_cast<uint32_t>(bytes.size()), INVOKE_PART_REPLY);
    return bytes;
}

RuntimeServicePeer::RuntimeServicePeer()
    : m_arrived(CreateEventA(nullptr, FALSE, FALSE, nullptr)), m_stop(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_noConnections(CreateEventA(nullptr, TRUE, TRUE, nullptr))
{
    InitializeCriticalSection(&m_lock);
}

RuntimeServicePeer::~RuntimeServicePeer()
{
    Stop();
    DeleteCriticalSection(&m_lock);
}

bool RuntimeServicePeer::Start(uint16_t port)
{
    if (!m_winsock) {
        auto winsock = std::make_unique<handles::WinsockUse>();
        if (!winsock->started())
            return false;
        m_winsock = std::move(winsock);
    }
    handles::Socket listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!listener) {
        m_lastError = WSAGetLastError();
        return false;
    }
    // Another listener on the same port must make this one fail, not share it.
    BOOL exclusive = TRUE;
    setsockopt(listener.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof(exclusive));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener.get(), SOMAXCONN) != 0) {
        m_lastError = WSAGetLastError();
        return false;
    }
    int length = sizeof(address);
    getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    ResetEvent(m_stop.get());
    m_listener = listener.get();
    m_thread.reset(CreateThread(nullptr, 0, ListenThread, this, 0, nullptr));
    if (!m_thread) {
        m_lastError = static_cast<int>(GetLastError());
        m_listener = INVALID_SOCKET;
        return false;
    }
    // From here Stop closes it.
    listener.release();
    return true;
}

void RuntimeServicePeer::Stop()
{
    if (m_thread) {
        SetEvent(m_stop.get());
        // Closing the listener ends the pending accept. It is closed by hand: the
        // listening thread reads it until it ends, and the header keeps Winsock out.
        closesocket(m_listener);
        WaitForSingleObject(m_thread.get(), INFINITE);
        m_thread.reset();
        m_listener = INVALID_SOCKET;

        EnterCriticalSection(&m_lock);
        for (SOCKET s : m_clients)
            shutdown(s, SD_BOTH);
        LeaveCriticalSection(&m_lock);
        // No connection starts any more: wait for the ones being served to end.
        WaitForSingleObject(m_noConnections.get(), INFINITE);
    }
    m_winsock.reset();
}

void RuntimeServicePeer::SetDefaultAnswer(const PeerAnswer& answer)
{
    EnterCriticalSection(&m_lock);
    m_default = answer;
    LeaveCriticalSection(&m_lock);
}

void RuntimeServicePeer::QueueAnswers(const std::vector<PeerAnswer>& answers)
{
    EnterCriticalSection(&m_lock);
    m_answers.insert(m_answers.end(), answers.begin(), answers.end());
    LeaveCriticalSection(&m_lock);
}

std::vector<ReceivedCommand> RuntimeServicePeer::Received() const
{
    EnterCriticalSection(&m_lock);
    std::vector<ReceivedCommand> copy(m_received.begin(), m_received.end());
    LeaveCriticalSection(&m_lock);
    return copy;
}

size_t RuntimeServicePeer::ReceivedCount() const
{
    EnterCriticalSection(&m_lock);
    const size_t n = m_receivedTotal;
    LeaveCriticalSection(&m_lock);
    return n;
}

bool RuntimeServicePeer::WaitForCount(size_t count, DWORD timeoutMs) const
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (ReceivedCount() >= count)
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return false;
        WaitForSingleObject(m_arrived.get(), static_cast<DWORD>(deadline - now));
    }
}

bool RuntimeServicePeer::WaitForNoConnections(DWORD timeoutMs) const
{
    return WaitForSingleObject(m_noConnections.get(), timeoutMs) == WAIT_OBJECT_0;
}

DWORD WINAPI RuntimeServicePeer::ListenThread(LPVOID self)
{
    static_cast<RuntimeServicePeer*>(self)->Serve();
    return 0;
}

DWORD WINAPI RuntimeServicePeer::ConnectionThread(LPVOID context)
{
    Connection* connection = static_cast<Connection*>(context);
    RuntimeServicePeer* peer = connection->peer;
    // Closed once ServeConnection has taken it off the list that Stop shuts down.
    handles::Socket socket(connection->socket);
    delete connection;
    peer->ServeConnection(socket.get());
    socket.reset();
    // The last touch of the peer: Stop may return, and the peer go, right after it.
    peer->ConnectionEnded();
    return 0;
}

void RuntimeServicePeer::ConnectionEnded()
{
    if (InterlockedDecrement(&m_connections) == 0)
        SetEvent(m_noConnections.get());
}

void RuntimeServicePeer::Serve()
{
    for (;;) {
        handles::Socket client(accept(m_listener, nullptr, nullptr));
        if (!client) {
            if (WaitForSingleObject(m_stop.get(), 0) == WAIT_OBJECT_0)
                return;
            continue;
        }
        DWORD timeout = kReceiveTimeoutMs;
        setsockopt(client.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
        EnterCriticalSection(&m_lock);
        m_clients.push_back(client.get());
        LeaveCriticalSection(&m_lock);
        // Counted before the thread runs, so that Stop waits for it; only this thread
        // starts connections, so the count cannot reach zero in between.
        if (InterlockedIncrement(&m_connections) == 1)
            ResetEvent(m_noConnections.get());
        Connection* connection = new Connection{this, client.get()};
        // Nobody waits on the thread itself; its end is counted.
        if (handles::KernelHandle(CreateThread(nullptr, 0, ConnectionThread, connection, 0, nullptr))) {
            // The connection's thread closes it.
            client.release();
            continue;
        }
        delete connection;
        EnterCriticalSection(&m_lock);
        m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client.get()), m_clients.end());
        LeaveCriticalSection(&m_lock);
        client.reset();
        ConnectionEnded();
    }
}

void RuntimeServicePeer::ServeConnection(Socket client)
{
    for (;;) {
        std::vector<uint8_t> wire;
        if (FAILED(ReceiveFrame(client, wire, kMaxRequestBytes)))
            break;
        const uint32_t length = static_cast<uint32_t>(wire.size());

        ReceivedCommand command;
        command.size = length;
        CInvokeData request(0);
        command.parsed = request.Deserialize(wire.data(), length) != FALSE &&
            request.GetParsedPart() == INVOKE_PART_REQUEST;
        command.command = request.GetCommand();
        for (const InvokeParam& p : request.GetRequestParams()) {
            int32_t value = 0;
            if (InvokeParamInt(p, &value))
                command.params.push_back(value);
        }
        const uint32_t commandId = command.command;
        wire.resize(std::min<size_t>(wire.size(), kKeptWireBytes));
        command.wire = std::move(wire);
        // The answer is chosen before the request shows as received, so a test that
        // waits for the request and then changes the script does not race this one.
        const PeerAnswer answer = NextAnswer();
        Record(std::move(command));

        if (answer.kind == PeerAnswer::Kind::Close)
            break;
        const std::vector<uint8_t> reply = answer.kind == PeerAnswer::Kind::Raw
            ? answer.raw
            : BuildReplyMessage(commandId, answer.status);
        if (FAILED(SendFrame(client, reply.data(), static_cast<uint32_t>(reply.size()))))
            break;
    }
    EnterCriticalSection(&m_lock);
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
    LeaveCriticalSection(&m_lock);
}

PeerAnswer RuntimeServicePeer::NextAnswer()
{
    EnterCriticalSection(&m_lock);
    PeerAnswer answer = m_default;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    LeaveCriticalSection(&m_lock);
    return answer;
}

void RuntimeServicePeer::Record(ReceivedCommand command)
{
    EnterCriticalSection(&m_lock);
    m_received.push_back(std::move(command));
    if (m_received.size() > kKeptRequests)
        m_received.pop_front();
    ++m_receivedTotal;
    LeaveCriticalSection(&m_lock);
    SetEvent(m_arrived.get());
}
