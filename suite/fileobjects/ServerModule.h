// Life of the DLL: live objects and server locks decide DllCanUnloadNow.
#pragma once

#include <windows.h>

namespace fileobjects {

void ObjectCreated();
void ObjectDestroyed();
void LockServer(bool lock);
bool CanUnload();
HMODULE ThisModule();

} // namespace fileobjects
