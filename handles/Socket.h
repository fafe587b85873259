// The owner of a Winsock socket (see Owned.h for why owners exist), empty as
// INVALID_SOCKET, which socket() and accept() answer on failure; and WinsockUse, which
// pairs a WSAStartup with its WSACleanup. Winsock's header must come before windows.h,
// so these have a header of their own: include it first.
#pragma once

#include <winsock2.h>

#include "handles/Owned.h"

namespace handles {

struct SocketTraits {
    using Handle = SOCKET;
    static constexpr Handle empty() { return INVALID_SOCKET; }
    static void close(Handle socket) { closesocket(socket); }
};

using Socket = Owned<SocketTraits>;

class WinsockUse {
public:
    WinsockUse()
    {
        WSADATA data;
        m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockUse()
    {
        if (m_started)
            WSACleanup();
    }
    WinsockUse(const WinsockUse&) = delete;
    WinsockUse& operator=(const WinsockUse&) = delete;

    bool started() const { return m_started; }

private:
    bool m_started = false;
};

} // namespace handles
