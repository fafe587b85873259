// Winsock before windows.h, which the header brings in.
#include "handles/Socket.h"

#include <ws2tcpip.h>

#include "suite/fileobjects/InvokeClient.h"

#include "outside/InvokeFrame.h"

namespace fileobjects {
namespace {

HRESULT SocketError(int error = WSAGetLastError())
{
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

HRESULT Connect(const std::string& host, unsigned short port, DWORD timeoutMs, handles::Socket& socket)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
        return SocketError(rc);
    HRESULT hr = HRESULT_FROM_WIN32(WSAEHOSTUNREACH);
    for (addrinfo* a = found; a; a = a->ai_next) {
        socket.reset(::socket(a->ai_family, a->ai_socktype, a->ai_protocol));
        if (socket.get() == INVALID_SOCKET) {
            hr = SocketError();
            continue;
        }
        // Connect without blocking, then wait for the outcome with a bound.
        u_long nonBlocking = 1;
        ioctlsocket(socket.get(), FIONBIO, &nonBlocking);
        if (connect(socket.get(), a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0) {
            hr = S_OK;
        } else if (WSAGetLastError() != WSAEWOULDBLOCK) {
            hr = SocketError();
            continue;
        } else {
            fd_set writable, failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(socket.get(), &writable);
            FD_SET(socket.get(), &failed);
            timeval limit{static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000};
            const int ready = select(0, nullptr, &writable, &failed, &limit);
            if (ready == 0) {
                hr = HRESULT_FROM_WIN32(WSAETIMEDOUT);
                continue;
            }
            if (ready < 0) {
                hr = SocketError();
                continue;
            }
            int error = 0;
            int length = sizeof error;
            getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
            if (FD_ISSET(socket.get(), &failed) || error != 0) {
                hr = SocketError(error ? error : WSAECONNREFUSED);
                continue;
            }
            hr = S_OK;
        }
        nonBlocking = 0;
        ioctlsocket(socket.get(), FIONBIO, &nonBlocking);
        break;
    }
    freeaddrinfo(found);
    return hr;
}

// One deadline for a whole exchange.
class Deadline {
public:
    explicit Deadline(DWORD ms) : end_(GetTickCount64() + ms) {}
    // Milliseconds left; 0 once it has passed.
    DWORD Left() const
    {
        const ULONGLONG now = GetTickCount64();
        return now >= end_ ? 0 : static_cast<DWORD>(end_ - now);
    }

private:
    ULONGLONG end_;
};

// Waits until the socket may be written (or read) without blocking, at most until
// the deadline.
HRESULT WaitUntilReady(SOCKET s, bool forWriting, const Deadline& deadline)
{
    const DWORD left = deadline.Left();
    if (left == 0)
        return HRESULT_FROM_WIN32(WSAETIMEDOUT);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval limit{static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000};
    const int ready = select(0, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &limit);
    if (ready == 0)
        return HRESULT_FROM_WIN32(WSAETIMEDOUT);
    if (ready < 0)
        return SocketError();
    return S_OK;
}

} // namespace

DWORD EffectiveReplyTimeoutMs(DWORD configuredMs)
{
    return configuredMs != 0 ? configuredMs : kDefaultReplyTimeoutMs;
}

HRESULT SendCommandMessage(const std::string& host, unsigned short port, const BYTE* request, DWORD size,
                           std::vector<BYTE>& reply, const InvokeTimeouts& timeouts)
{
    reply.clear();
    if (!request && size)
        return E_POINTER;
    handles::WinsockUse winsock;
    if (!winsock.started())
        return SocketError();
    handles::Socket socket;
    HRESULT hr = Connect(host, port, timeouts.connectMs, socket);
    if (FAILED(hr))
        return hr;

    // The console waits for this call on its main thread: a service that answers a
    // byte at a time must not hold it longer than one that does not answer at all.
    const Deadline deadline(EffectiveReplyTimeoutMs(timeouts.replyMs));
    u_long nonBlocking = 1;
    if (ioctlsocket(socket.get(), FIONBIO, &nonBlocking) != 0)
        return SocketError();

    // The socket does not block: each send and receive first waits, within the
    // deadline, until it can go on.
    const FrameWait wait = [&socket, &deadline](bool forWriting) {
        return WaitUntilReady(socket.get(), forWriting, deadline);
    };
    if (FAILED(hr = SendFrame(socket.get(), request, size, wait)))
        return hr;
    return ReceiveFrame(socket.get(), reply, kMaxReplyBytes, wait);
}

HRESULT ProbeRuntimeService(const std::string& host, unsigned short port, DWORD timeoutMs)
{
    handles::WinsockUse winsock;
    if (!winsock.started())
        return SocketError();
    handles::Socket socket;
    return Connect(host, port, timeoutMs, socket);
}

} // namespace fileobjects
