// The DLL's COM entry points: one class, created in process, registered under
// HKEY_CLASSES_ROOT (Wine ignores per-user class registration).

#include <windows.h>

#include <new>
#include <string>

#include "console/outside/IPrivilegeObject.h"
#include "suite/privilege/Dialogs.h"
#include "suite/privilege/PrivilegeObject.h"

namespace {

HINSTANCE g_module = nullptr;

constexpr char kClassDescription[] = "Console privilege server";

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
    // The factory is static: its references only keep the module loaded.
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&privilege::g_moduleReferences));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        return static_cast<ULONG>(InterlockedDecrement(&privilege::g_moduleReferences));
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto instance = new (std::nothrow) privilege::PrivilegeObject();
        if (!instance) return E_OUTOFMEMORY;
        HRESULT hr = instance->QueryInterface(iid, object);
        instance->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock)
            AddRef();
        else
            Release();
        return S_OK;
    }
};

ClassFactory g_factory;

std::string ClassKey() { return std::string("CLSID\\") + kPrivilegeObjectClsidText; }

HRESULT SetValue(const std::string& key, const char* name, const std::string& value) {
    HKEY handle = nullptr;
    LONG error = RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                                 nullptr);
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
    error = RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
    return HRESULT_FROM_WIN32(error);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        privilege::SetResourceModule(instance);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_PrivilegeObject)) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, object);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return privilege::g_moduleReferences == 0 ? S_OK : S_FALSE; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(g_module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return E_FAIL;
    HRESULT hr = SetValue(ClassKey(), nullptr, kClassDescription);
    if (SUCCEEDED(hr)) hr = SetValue(ClassKey() + "\\InprocServer32", nullptr, path);
    if (SUCCEEDED(hr)) hr = SetValue(ClassKey() + "\\InprocServer32", "ThreadingModel", "Apartment");
    return hr;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    LONG error = RegDeleteTreeA(HKEY_CLASSES_ROOT, ClassKey().c_str());
    return error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(error);
}
