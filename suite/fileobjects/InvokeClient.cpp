// Winsock before windows.h, which the header brings in.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "suite/fileobjects/InvokeClient.h"

namespace fileobjects {
namespace {

HRESULT SocketError(int error = WSAGetLastError()) {
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

class WinsockUse {
 public:
  WinsockUse() {
    WSADATA data;
    ok_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinsockUse() {
    if (ok_) WSACleanup();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

class Socket {
 public:
  Socket() = default;
  ~Socket() {
    if (s_ != INVALID_SOCKET) closesocket(s_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  SOCKET get() const { return s_; }
  void reset(SOCKET s) {
    if (s_ != INVALID_SOCKET) closesocket(s_);
    s_ = s;
  }

 private:
  SOCKET s_ = INVALID_SOCKET;
};

HRESULT Connect(const std::string& host, unsigned short port, DWORD timeoutMs, Socket& socket) {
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

HRESULT SendAll(SOCKET s, const BYTE* data, DWORD size) {
  while (size > 0) {
    const int chunk = static_cast<int>(size > 65536 ? 65536 : size);
    const int sent = send(s, reinterpret_cast<const char*>(data), chunk, 0);
    if (sent <= 0) return SocketError();
    data += sent;
    size -= static_cast<DWORD>(sent);
  }
  return S_OK;
}

HRESULT ReceiveAll(SOCKET s, BYTE* data, DWORD size) {
  while (size > 0) {
    const int chunk = static_cast<int>(size > 65536 ? 65536 : size);
    const int got = recv(s, reinterpret_cast<char*>(data), chunk, 0);
    if (got == 0) return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
    if (got < 0) {
      const int error = WSAGetLastError();
      return SocketError(error == WSAETIMEDOUT ? WSAETIMEDOUT : error);
    }
    data += got;
    size -= static_cast<DWORD>(got);
  }
  return S_OK;
}

}  // namespace

HRESULT SendCommandMessage(const std::string& host, unsigned short port, const BYTE* request,
                           DWORD size, std::vector<BYTE>& reply, const InvokeTimeouts& timeouts) {
  reply.clear();
  if (!request && size) return E_POINTER;
  WinsockUse winsock;
  if (!winsock.ok()) return SocketError();
  Socket socket;
  HRESULT hr = Connect(host, port, timeouts.connectMs, socket);
  if (FAILED(hr)) return hr;

  const DWORD replyMs = timeouts.replyMs;
  setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&replyMs),
             sizeof replyMs);
  setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&replyMs),
             sizeof replyMs);

  const BYTE header[4] = {static_cast<BYTE>(size), static_cast<BYTE>(size >> 8),
                          static_cast<BYTE>(size >> 16), static_cast<BYTE>(size >> 24)};
  if (FAILED(hr = SendAll(socket.get(), header, sizeof header)) ||
      FAILED(hr = SendAll(socket.get(), request, size)))
    return hr;

  BYTE length[4];
  if (FAILED(hr = ReceiveAll(socket.get(), length, sizeof length))) return hr;
  const DWORD replySize = length[0] | (length[1] << 8) | (length[2] << 16) |
                          (static_cast<DWORD>(length[3]) << 24);
  if (replySize > kMaxReplyBytes) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  reply.resize(replySize);
  if (FAILED(hr = ReceiveAll(socket.get(), reply.data(), replySize))) {
    reply.clear();
    return hr;
  }
  return S_OK;
}

HRESULT ProbeRuntimeService(const std::string& host, unsigned short port, DWORD timeoutMs) {
  WinsockUse winsock;
  if (!winsock.ok()) return SocketError();
  Socket socket;
  return Connect(host, port, timeoutMs, socket);
}

}  // namespace fileobjects
