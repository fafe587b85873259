// Carries one serialised command message to a runtime service over TCP and brings
// its reply back. Both directions use the same frame: a 32-bit little-endian length,
// then that many bytes. One connection per message.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "outside/RuntimeService.h"

namespace fileobjects {

inline constexpr DWORD kDefaultConnectTimeoutMs = 5000;
inline constexpr DWORD kDefaultReplyTimeoutMs = 30000;
// A reply larger than this is refused rather than trusted.
inline constexpr DWORD kMaxReplyBytes = 16u * 1024 * 1024;

struct InvokeTimeouts {
    DWORD connectMs = kDefaultConnectTimeoutMs;
    // The whole exchange once connected: sending the request and receiving all of the
    // reply. 0 means the default; the exchange is never without a bound.
    DWORD replyMs = kDefaultReplyTimeoutMs;
};

// The bound of the exchange that a configured reply timeout gives.
DWORD EffectiveReplyTimeoutMs(DWORD configuredMs);

// Sends request to host:port and fills reply. Connection failures, timeouts (a
// reply still incomplete when the exchange's time is up, however steadily its bytes
// come) and malformed frames are failure HRESULTs.
HRESULT SendCommandMessage(const std::string& host, unsigned short port, const BYTE* request, DWORD size,
                           std::vector<BYTE>& reply, const InvokeTimeouts& timeouts);

// Only connects and closes again: does anybody answer at host:port?
HRESULT ProbeRuntimeService(const std::string& host, unsigned short port, DWORD timeoutMs);

} // namespace fileobjects
