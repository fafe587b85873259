#include "suite/common/InprocServer.h"

#include <string>

namespace inproc {
namespace {

HRESULT SetValue(const std::string& subkey, const char* name, const std::string& value) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExA(HKEY_CLASSES_ROOT, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr);
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc);
}

std::string ClassKey(const char* clsidText) { return std::string("CLSID\\") + clsidText; }

}  // namespace

HRESULT RegisterServer(HMODULE module, const char* clsidText, const char* description) {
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
  if (SUCCEEDED(hr)) hr = SetValue(serverKey, nullptr, std::string(path, n));
  if (SUCCEEDED(hr)) hr = SetValue(serverKey, "ThreadingModel", "Apartment");
  return hr;
}

HRESULT UnregisterServer(const char* clsidText) {
  const LONG rc = RegDeleteTreeA(HKEY_CLASSES_ROOT, ClassKey(clsidText).c_str());
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(rc);
}

}  // namespace inproc
