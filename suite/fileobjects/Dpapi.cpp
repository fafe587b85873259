/*
 * Looks up CryptProtectData and CryptUnprotectData by name in crypt32.dll on first use and passes
 * each call through, with the optional entropy, reserved and prompt arguments left null. Each
 * function is looked up once and kept in a function-local static, and Find shares one library
 * handle between both. When the library or a function is missing, the call fails with
 * ERROR_PROC_NOT_FOUND set as the last error.
 */
#include "suite/fileobjects/Dpapi.h"

namespace fileobjects::dpapi {
namespace {

using ProtectCall = BOOL(WINAPI*)(DATA_BLOB*, LPCWSTR, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD,
                                  DATA_BLOB*);
using UnprotectCall = BOOL(WINAPI*)(DATA_BLOB*, LPWSTR*, DATA_BLOB*, PVOID, CRYPTPROTECT_PROMPTSTRUCT*, DWORD,
                                    DATA_BLOB*);

// From the system folder only, so that no crypt32.dll planted beside a program is
// taken. Kept loaded until the process ends.
FARPROC Find(const char* name)
{
    // A static local, so the load is tried only once; if it fails, it is not tried again, and
    // every later lookup answers null.
    static const HMODULE library = LoadLibraryExW(L"crypt32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library)
        return nullptr;
    return GetProcAddress(library, name);
}

template <typename Call> Call Function(const char* name)
{
    // The generic FARPROC is cast through void* to the typed call.
    return reinterpret_cast<Call>(reinterpret_cast<void*>(Find(name)));
}

} // namespace

BOOL Protect(DATA_BLOB* in, const wchar_t* description, DWORD flags, DATA_BLOB* out)
{
    // Looked up once; a null result stays null, so every later call fails the same way.
    static const ProtectCall call = Function<ProtectCall>("CryptProtectData");
    if (!call) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return call(in, description, nullptr, nullptr, nullptr, flags, out);
}

BOOL Unprotect(DATA_BLOB* in, DWORD flags, DATA_BLOB* out)
{
    static const UnprotectCall call = Function<UnprotectCall>("CryptUnprotectData");
    if (!call) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    // The description out-parameter is null, so no description is returned and none has to be
    // freed.
    return call(in, nullptr, nullptr, nullptr, nullptr, flags, out);
}

} // namespace fileobjects::dpapi
