// The DLL's COM entry points: one class, created in process.

#include <windows.h>

#include "outside/IPrivilegeObject.h"
#include "suite/common/InprocServer.h"
#include "suite/privilege/Dialogs.h"
#include "suite/privilege/PrivilegeObject.h"

namespace {

// Set once at process attach, and used later by registration and unregistration to locate this
// DLL.
HINSTANCE g_module = nullptr;

constexpr char kClassDescription[] = "Console privilege server";

// The factory's references count with the objects': the module stays loaded while
// either is alive.
ULONG FactoryLock(bool lock)
{
    // Both functions return the new count, so the factory gets the module's total after its own
    // change.
    return static_cast<ULONG>(lock ? InterlockedIncrement(&privilege::g_moduleReferences)
                                   : InterlockedDecrement(&privilege::g_moduleReferences));
}

// This one factory serves every request for the class, and FactoryLock is its lock hook.
inproc::ClassFactory<privilege::PrivilegeObject, FactoryLock> g_factory;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        privilege::SetResourceModule(instance);
        // This DLL does not use thread attach and detach notifications.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    // Hands the factory the single class this DLL serves, together with the class that was asked
    // for.
    return g_factory.GetClassObject(CLSID_PrivilegeObject, clsid, iid, object);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    // Zero only when no object is alive and no factory lock is held.
    return privilege::g_moduleReferences == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer()
{
    return inproc::RegisterServer(g_module, kPrivilegeObjectClsidText, kClassDescription);
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer()
{
    return inproc::UnregisterServer(g_module, kPrivilegeObjectClsidText);
}
