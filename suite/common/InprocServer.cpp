#include "suite/common/InprocServer.h"

#include <string>

#include "handles/WinHandles.h"

namespace inproc {
namespace {

HRESULT SetValue(const std::string& subkey, const char* name, const std::string& value)
{
    handles::RegKey key;
    LONG rc = RegCreateKeyExA(HKEY_CLASSES_ROOT, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.receive(),
                              nullptr);
    if (rc != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(rc);
    rc = RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc);
}

std::string ClassKey(const char* clsidText)
{
    return std::string("CLSID\\") + clsidText;
}

// The path of module; empty when it does not fit.
std::string ModulePath(HMODULE module)
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(module, path, sizeof path);
    return n == 0 || n >= sizeof path ? std::string() : std::string(path, n);
}

// A file opened only to learn which file it is.
class File {
public:
    explicit File(const std::string& path)
        : handle_(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr))
    {
    }
    // The file's identity: its volume and its index there.
    bool Identity(BY_HANDLE_FILE_INFORMATION& info) const
    {
        return handle_ && GetFileInformationByHandle(handle_.get(), &info);
    }

private:
    handles::FileHandle handle_;
};

// Whether two paths name the same file, whatever way each spells it.
bool SameFile(const std::string& a, const std::string& b)
{
    if (lstrcmpiA(a.c_str(), b.c_str()) == 0)
        return true;
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return File(a).Identity(first) && File(b).Identity(second) &&
        first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
        first.nFileIndexLow == second.nFileIndexLow;
}

} // namespace

HRESULT RegisterServer(HMODULE module, const char* clsidText, const char* description)
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(module, path, sizeof path);
    if (n == 0 || n >= sizeof path) {
        // A truncated path may leave no error code behind; it is a failure all the same.
        const DWORD error = n == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
        return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    const std::string classKey = ClassKey(clsidText);
    const std::string serverKey = classKey + "\\InprocServer32";
    HRESULT hr = SetValue(classKey, nullptr, description);
    if (SUCCEEDED(hr))
        hr = SetValue(serverKey, nullptr, std::string(path, n));
    if (SUCCEEDED(hr))
        hr = SetValue(serverKey, "ThreadingModel", "Apartment");
    return hr;
}

HRESULT UnregisterServer(HMODULE module, const char* clsidText)
{
    const std::string classKey = ClassKey(clsidText);
    char registered[MAX_PATH * 2] = {};
    DWORD size = sizeof registered - 1;
    const LONG read = RegGetValueA(HKEY_CLASSES_ROOT, (classKey + "\\InprocServer32").c_str(), nullptr, RRF_RT_REG_SZ,
                                   nullptr, registered, &size);
    // Not registered, or with no server of ours named: nothing of this file's to remove.
    if (read == ERROR_FILE_NOT_FOUND)
        return S_OK;
    if (read != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(read);
    const std::string own = ModulePath(module);
    if (own.empty() || !SameFile(own, registered))
        return S_OK;
    const LONG rc = RegDeleteTreeA(HKEY_CLASSES_ROOT, classKey.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(rc);
}

} // namespace inproc
