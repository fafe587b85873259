// Entry points of the in-process server: class factory, unload test and
// self-registration under HKEY_CLASSES_ROOT\CLSID (Wine does not read per-user
// class registrations).
#include <windows.h>
#include <objbase.h>

#include <new>
#include <string>

#include "console/outside/FileObjectsClsid.h"
#include "suite/fileobjects/FileObjects.h"
#include "suite/fileobjects/ServerModule.h"

namespace fileobjects {
namespace {

HMODULE g_module = nullptr;
LONG g_objects = 0;
LONG g_locks = 0;

constexpr char kClassName[] = "VOS file-objects stand-in";

class ClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is static: its references only keep the DLL loaded.
  ULONG STDMETHODCALLTYPE AddRef() override {
    LockServer(true);
    return 2;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    LockServer(false);
    return 1;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* created = new (std::nothrow) FileObjects();
    if (!created) return E_OUTOFMEMORY;
    const HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    fileobjects::LockServer(lock != FALSE);
    return S_OK;
  }
};

ClassFactory g_factory;

HRESULT SetValue(HKEY root, const std::string& subkey, const char* name, const std::string& value) {
  HKEY key;
  LONG rc = RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc);
}

}  // namespace

void ObjectCreated() { InterlockedIncrement(&g_objects); }
void ObjectDestroyed() { InterlockedDecrement(&g_objects); }
void LockServer(bool lock) {
  if (lock)
    InterlockedIncrement(&g_locks);
  else
    InterlockedDecrement(&g_locks);
}
bool CanUnload() { return g_objects == 0 && g_locks == 0; }
HMODULE ThisModule() { return g_module; }

}  // namespace fileobjects

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    fileobjects::g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_FileObjects)) return CLASS_E_CLASSNOTAVAILABLE;
  return fileobjects::g_factory.QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() { return fileobjects::CanUnload() ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(fileobjects::g_module, path, sizeof path);
  if (n == 0 || n >= sizeof path) return HRESULT_FROM_WIN32(GetLastError());
  const std::string clsidKey = std::string("CLSID\\") + kFileObjectsClsidText;
  HRESULT hr;
  if (FAILED(hr = fileobjects::SetValue(HKEY_CLASSES_ROOT, clsidKey, nullptr, fileobjects::kClassName)) ||
      FAILED(hr = fileobjects::SetValue(HKEY_CLASSES_ROOT, clsidKey + "\\InprocServer32", nullptr,
                                        std::string(path, n))) ||
      FAILED(hr = fileobjects::SetValue(HKEY_CLASSES_ROOT, clsidKey + "\\InprocServer32",
                                        "ThreadingModel", "Apartment")))
    return hr;
  return S_OK;
}

STDAPI DllUnregisterServer() {
  const std::string clsidKey = std::string("CLSID\\") + kFileObjectsClsidText;
  const LONG rc = RegDeleteTreeA(HKEY_CLASSES_ROOT, clsidKey.c_str());
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(rc);
}

}  // extern "C"
