// Entry points of the in-process server: class factory, unload test and
// self-registration.
#include <windows.h>
#include <objbase.h>

#include "outside/FileObjectsClsid.h"
#include "suite/common/InprocServer.h"
#include "suite/fileobjects/FileObjects.h"
#include "suite/fileobjects/ServerModule.h"

namespace fileobjects {
namespace {

// Set at process attach and used for registration and ThisModule.
HMODULE g_module = nullptr;
// Live objects, changed through ObjectCreated and ObjectDestroyed.
LONG g_objects = 0;
LONG g_locks = 0;

constexpr char kClassName[] = "VOS file-objects stand-in";

// The factory's references lock the server; AddRef and Release answer as a static
// object would.
ULONG FactoryLock(bool lock)
{
    LockServer(lock);
    return lock ? 2 : 1;
}

// The factory creates FileObjects objects.
inproc::ClassFactory<FileObjects, FactoryLock> g_factory;

} // namespace

void ObjectCreated()
{
    InterlockedIncrement(&g_objects);
}
void ObjectDestroyed()
{
    InterlockedDecrement(&g_objects);
}
void LockServer(bool lock)
{
    if (lock)
        InterlockedIncrement(&g_locks);
    else
        InterlockedDecrement(&g_locks);
}
bool CanUnload()
{
    // Unloading is allowed only when no object is alive and no lock is held.
    return g_objects == 0 && g_locks == 0;
}
HMODULE ThisModule()
{
    return g_module;
}

} // namespace fileobjects

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        fileobjects::g_module = instance;
        // The DLL gets no thread attach or detach notifications.
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    // Only CLSID_FileObjects is served; any other clsid is left for GetClassObject to refuse.
    return fileobjects::g_factory.GetClassObject(CLSID_FileObjects, clsid, iid, object);
}

STDAPI DllCanUnloadNow()
{
    return fileobjects::CanUnload() ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer()
{
    return inproc::RegisterServer(fileobjects::g_module, kFileObjectsClsidText, fileobjects::kClassName);
}

STDAPI DllUnregisterServer()
{
    return inproc::UnregisterServer(fileobjects::g_module, kFileObjectsClsidText);
}

} // extern "C"
