// The frame a command message travels in over TCP, in both directions: a 32-bit
// little-endian length, then that many bytes. The runtime service, its stand-ins
// and every sender speak it through these functions.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

inline constexpr uint32_t kFrameLengthBytes = 4;

// Waits until the socket can be written (forWriting) or read without blocking; a
// failure ends the transfer with that answer. Blocking sockets need none.
using FrameWait = std::function<HRESULT(bool forWriting)>;

// The length followed by the body, in one buffer.
std::vector<uint8_t> BuildFrame(const uint8_t* body, uint32_t size);

// The body length a frame's first four bytes announce.
uint32_t FrameBodyLength(const uint8_t* lengthBytes);

// Sends length and body in one write: two small writes would wait for the peer's
// delayed acknowledgement on every message. socket is a SOCKET.
HRESULT SendFrame(UINT_PTR socket, const uint8_t* body, uint32_t size, const FrameWait& wait = {});

// Receives one frame's body. A length above maxBytes is refused before anything
// more is read (HRESULT_FROM_WIN32(ERROR_INVALID_DATA)); a connection closed before
// the end answers HRESULT_FROM_WIN32(ERROR_HANDLE_EOF). body is empty on failure.
HRESULT ReceiveFrame(UINT_PTR socket, std::vector<uint8_t>& body, uint32_t maxBytes, const FrameWait& wait = {});
