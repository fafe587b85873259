// The system's data protection (CryptProtectData, CryptUnprotectData), with crypt32.dll
// loaded at the first call rather than with the server: under Wine loading it costs
// about 3 ms of every start of every program that loads the server (and, where the
// crypto library behind it is not yet started, 6 to 9 ms more), and only the LDAP
// password needs it. Each call fails with the system's error, as the system's
// own does, when the library or its function cannot be had.
#pragma once

#include <windows.h>
#include <wincrypt.h>

namespace fileobjects::dpapi {

BOOL Protect(DATA_BLOB* in, const wchar_t* description, DWORD flags, DATA_BLOB* out);
BOOL Unprotect(DATA_BLOB* in, DWORD flags, DATA_BLOB* out);

} // namespace fileobjects::dpapi
