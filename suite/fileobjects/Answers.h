// How the server's operations answer: texts into the caller's buffer, failures of
// the system as HRESULTs.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>

namespace fileobjects {

// The text with its NUL into buffer of size bytes. A buffer too small gets an empty
// text where it has room for one, and the answer ERROR_INSUFFICIENT_BUFFER.
inline HRESULT CopyOut(const std::string& text, char* buffer, long long size)
{
    if (!buffer)
        return E_POINTER;
    if (static_cast<long long>(text.size()) + 1 > size) {
        if (size > 0)
            buffer[0] = '\0';
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return S_OK;
}

// The thread's last error; a failure even where the call left none behind.
inline HRESULT LastError()
{
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

} // namespace fileobjects
