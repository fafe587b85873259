#pragma once
// Access grants of the maintenance switches: the group Everyone gets access to the
// suite's registry keys or to the console's folder. Named by the well-known SID
// S-1-1-0, so the grants work whatever the system's language calls that group.

#include <windows.h>
#include <aclapi.h>

// The registry keys granted by default, as the security functions name them.
inline constexpr char kSuiteRegistryRoot[] = "MACHINE\\SOFTWARE\\Kestrane";

// Binds the security functions from ADVAPI32 once; false (and nothing bound) when
// any is missing.
bool LoadAclFunctions();
void UnloadAclFunctions();

// Merges one inherited grant for Everyone into the object's DACL. 0 on success,
// -1 on any failure (the DACL is then left as it was).
int GrantEveryoneAccess(const char* objectName, SE_OBJECT_TYPE type, DWORD accessMask);

// Everyone may read the key and nothing more, whatever its parents grant: the
// key's inherited entries are copied in as its own, Everyone's allowances are
// dropped, read access is added and the DACL is protected from inheritance. 0 on
// success, -1 on any failure.
int GrantEveryoneReadOnly(const char* keyName);

// The suite's keys under root: read and write for Everyone, except the snap-in
// list, which only gets read access: whoever may write it chooses the DLLs that an
// administrator's console loads. The snap-in list is created when it is missing:
// left to be created later, it would take the write access its parent now grants.
// False when the snap-in list could not be made read-only.
bool GrantRegistryAccess(const char* root = kSuiteRegistryRoot);
// The folder (the per-user value "Path"; none when it is not set): modify access for
// Everyone.
void GrantFolderAccess(const char* folder);

// True when the process runs as Local System.
bool IsLocalSystem();
