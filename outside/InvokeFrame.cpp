// Winsock before windows.h, which the header brings in.
#include <winsock2.h>

#include "outside/InvokeFrame.h"

#include <algorithm>

namespace {

HRESULT SocketError(int error = WSAGetLastError())
{
    // HRESULT_FROM_WIN32(0) would be S_OK, so a missing error code becomes E_FAIL and a failure
    // never reads as success.
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

HRESULT SendAll(SOCKET s, const uint8_t* data, uint32_t size, const FrameWait& wait)
{
    while (size > 0) {
        if (wait) {
            // With a wait, each attempt first waits for writability. Its failure, for example a
            // cancel or timeout, ends the send with that answer.
            if (HRESULT hr = wait(true); FAILED(hr))
                return hr;
        }
        const int sent = send(s, reinterpret_cast<const char*>(data), static_cast<int>(size), 0);
        // WSAEWOULDBLOCK is retried only when a wait is given; without one it ends the send as an
        // error.
        if (sent < 0 && wait && WSAGetLastError() == WSAEWOULDBLOCK)
            continue;
        if (sent <= 0)
            return SocketError();
        // send may take fewer bytes than offered, so the loop advances by what was taken.
        data += sent;
        size -= static_cast<uint32_t>(sent);
    }
    return S_OK;
}

HRESULT ReceiveAll(SOCKET s, uint8_t* data, uint32_t size, const FrameWait& wait)
{
    while (size > 0) {
        if (wait) {
            if (HRESULT hr = wait(false); FAILED(hr))
                return hr;
        }
        const int got = recv(s, reinterpret_cast<char*>(data), static_cast<int>(size), 0);
        // A return of 0 means the peer closed before the expected bytes arrived.
        if (got == 0)
            return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
        if (got < 0) {
            const int error = WSAGetLastError();
            if (wait && error == WSAEWOULDBLOCK)
                continue;
            return SocketError(error);
        }
        data += got;
        size -= static_cast<uint32_t>(got);
    }
    return S_OK;
}

} // namespace

std::vector<uint8_t> BuildFrame(const uint8_t* body, uint32_t size)
{
    // A 48-byte body becomes 30 00 00 00 followed by the body, 52 bytes in all.
    std::vector<uint8_t> frame(kFrameLengthBytes + size);
    for (uint32_t i = 0; i < kFrameLengthBytes; ++i)
        frame[i] = static_cast<uint8_t>(size >> (8 * i));
    if (size != 0)
        std::copy(body, body + size, frame.begin() + kFrameLengthBytes);
    return frame;
}

uint32_t FrameBodyLength(const uint8_t* lengthBytes)
{
    return static_cast<uint32_t>(lengthBytes[0]) | (static_cast<uint32_t>(lengthBytes[1]) << 8) |
        (static_cast<uint32_t>(lengthBytes[2]) << 16) | (static_cast<uint32_t>(lengthBytes[3]) << 24);
}

HRESULT SendFrame(UINT_PTR socket, const uint8_t* body, uint32_t size, const FrameWait& wait)
{
    // A null body is allowed only with size 0, which sends just the four zero length bytes.
    if (body == nullptr && size != 0)
        return E_POINTER;
    const std::vector<uint8_t> frame = BuildFrame(body, size);
    return SendAll(socket, frame.data(), static_cast<uint32_t>(frame.size()), wait);
}

HRESULT ReceiveFrame(UINT_PTR socket, std::vector<uint8_t>& body, uint32_t maxBytes, const FrameWait& wait)
{
    body.clear();
    uint8_t length[kFrameLengthBytes];
    if (HRESULT hr = ReceiveAll(socket, length, kFrameLengthBytes, wait); FAILED(hr))
        return hr;
    const uint32_t size = FrameBodyLength(length);
    // The length is checked before resize, so a false length cannot force a large allocation.
    if (size > maxBytes)
        return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    body.resize(size);
    if (HRESULT hr = ReceiveAll(socket, body.data(), size, wait); FAILED(hr)) {
        // Cleared so that a partial body is never mistaken for a frame.
        body.clear();
        return hr;
    }
    return S_OK;
}
