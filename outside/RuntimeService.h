// Where the suite's runtime service listens. The console and the computer-list
// store reach it there with the command message (InvokeData.h); the stand-ins
// listen there in its place.
#pragma once

// The runtime service of this computer, as a file-objects location. Its port is the
// service's port wherever one is needed.
inline constexpr char kLocalRuntimeServiceLocation[] = "WINSERVER:127.0.0.1:34348";

namespace runtime_service_detail {
// The decimal number after the last ":" of text.
constexpr unsigned PortOf(const char* text)
{
    const char* digits = text;
    for (const char* at = text; *at; ++at) {
        if (*at == ':')
            digits = at + 1;
    }
    unsigned port = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits)
        port = port * 10 + static_cast<unsigned>(*digits - '0');
    return port;
}
} // namespace runtime_service_detail

// A location edited into one without a port, or with one past 65535, stops the build
// instead of sending every notice to another port.
static_assert(runtime_service_detail::PortOf(kLocalRuntimeServiceLocation) > 0 &&
                  runtime_service_detail::PortOf(kLocalRuntimeServiceLocation) <= 0xFFFF,
              "the local location ends with the service's port");

inline constexpr unsigned short kRuntimeServicePort = static_cast<unsigned short>(
    runtime_service_detail::PortOf(kLocalRuntimeServiceLocation));
