// Where the suite's runtime service listens. The console and the computer-list
// store reach it there with the command message (InvokeData.h); the stand-ins
// listen there in its place.
#pragma once

#include <cstddef>

inline constexpr unsigned short kRuntimeServicePort = 34348;

// The runtime service of this computer, as a file-objects location.
inline constexpr char kLocalRuntimeServiceLocation[] = "WINSERVER:127.0.0.1:34348";

namespace runtime_service_detail {
// True when text ends with ":" and the decimal port.
constexpr bool EndsWithPort(const char* text, std::size_t length, unsigned port)
{
    for (; port != 0; port /= 10) {
        if (length == 0 || text[--length] != static_cast<char>('0' + port % 10))
            return false;
    }
    return length != 0 && text[length - 1] == ':';
}
} // namespace runtime_service_detail

static_assert(runtime_service_detail::EndsWithPort(kLocalRuntimeServiceLocation,
                                                   sizeof kLocalRuntimeServiceLocation - 1, kRuntimeServicePort),
              "the local location names the service's port");
