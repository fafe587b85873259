/*
 * Grants the group Everyone access to registry keys and folders by rewriting their DACLs through
 * security functions bound at run time from ADVAPI32. LoadAclFunctions fills the shared g_acl,
 * which GrantStart and WriteDacl read, so the grant functions need it called first.
 * GrantRegistryAccess and GrantFolderAccess each load, grant and unload again. GrantEveryoneAccess
 * merges one inherited entry into the existing DACL, while GrantEveryoneReadOnly builds a new
 * protected DACL entry by entry.
 */
#include "console/app/AclGrants.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/app/ModuleExport.h"
#include "handles/WinHandles.h"

namespace {

using GetNamedSecurityInfoFn = DWORD(WINAPI*)(LPCSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*, PSID*, PACL*, PACL*,
                                              PSECURITY_DESCRIPTOR*);
using SetEntriesInAclFn = DWORD(WINAPI*)(ULONG, PEXPLICIT_ACCESS_A, PACL, PACL*);
using SetNamedSecurityInfoFn = DWORD(WINAPI*)(LPSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL, PACL);
using BuildTrusteeWithSidFn = VOID(WINAPI*)(PTRUSTEE_A, PSID);

// Resetting to a default-constructed AclFunctions is how UnloadAclFunctions clears the library and
// every pointer.
struct AclFunctions {
    handles::Module library;
    GetNamedSecurityInfoFn getNamedSecurityInfo = nullptr;
    SetEntriesInAclFn setEntriesInAcl = nullptr;
    SetNamedSecurityInfoFn setNamedSecurityInfo = nullptr;
    BuildTrusteeWithSidFn buildTrusteeWithSid = nullptr;
};

// A set library is what marks the functions as bound, both in LoadAclFunctions and in
// GrantStart::Read.
AclFunctions g_acl;

// Everyone, by its well-known SID.
struct EveryoneSid {
    BYTE sid[SECURITY_MAX_SID_SIZE] = {};
    bool valid = false;
    EveryoneSid()
    {
        // size goes in as the buffer's capacity; when the SID does not fit, CreateWellKnownSid
        // fails and valid stays false.
        DWORD size = sizeof sid;
        valid = CreateWellKnownSid(WinWorldSid, nullptr, sid, &size) != FALSE;
    }
    PSID get() { return sid; }
};

// What a grant starts from: Everyone's SID and the object's DACL as it stands
// (null when it has none), held until the new one is written.
struct GrantStart {
    EveryoneSid everyone;
    // oldDacl points into the memory held by descriptor, so both live in one object that is kept
    // for the whole grant.
    PACL oldDacl = nullptr;
    handles::LocalMemory descriptor;

    // False when the security functions are not bound, there is no name, or the SID
    // or the DACL cannot be had.
    bool Read(const char* objectName, SE_OBJECT_TYPE type)
    {
        // The library check comes first: while nothing is bound, the null function pointers are
        // never called.
        return g_acl.library && objectName && everyone.valid &&
            g_acl.getNamedSecurityInfo(objectName, type, DACL_SECURITY_INFORMATION, nullptr, nullptr, &oldDacl, nullptr,
                                       descriptor.receive()) == ERROR_SUCCESS;
    }
};

// The function takes the name as writable, so it gets a copy.
bool WriteDacl(const char* objectName, SE_OBJECT_TYPE type, SECURITY_INFORMATION information, PACL dacl)
{
    std::string name = objectName;
    return g_acl.setNamedSecurityInfo(name.data(), type, information, nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

// The registry keys, relative to the root, in the order they are granted.
struct KeyGrant {
    const char* path;
    bool readOnly;
};
// Each path is appended to the root, and the empty path grants the root itself. Only
// "\VOS\Snapins" is read-only.
constexpr KeyGrant kSuiteKeys[] = {
    {"", false},
    {"\\VOS", false},
    {"\\VOS\\Replication", false},
    {"\\VOS\\Snapins", true},
    {"\\Tarrowen", false},
    {"\\Tarrowen\\ExecutionLineMRU", false},
};

// Read, write, execute and delete, but without the rights to change permissions or ownership.
constexpr DWORD kFolderAccess = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;

// The roots of registry names as the security functions write them.
struct NamedRoot {
    const char* prefix;
    HKEY key;
};
// For example, "MACHINE\SOFTWARE\X" is created under HKEY_LOCAL_MACHINE as "SOFTWARE\X".
const NamedRoot kNamedRoots[] = {
    {"MACHINE\\", HKEY_LOCAL_MACHINE},
    {"CURRENT_USER\\", HKEY_CURRENT_USER},
    {"USERS\\", HKEY_USERS},
    {"CLASSES_ROOT\\", HKEY_CLASSES_ROOT},
};

// Creates the key of a security-function name ("MACHINE\SOFTWARE\...") when it is
// not there; true when it exists afterwards.
bool CreateNamedKey(const std::string& name)
{
    for (const NamedRoot& root : kNamedRoots) {
        const std::size_t length = std::strlen(root.prefix);
        if (name.compare(0, length, root.prefix) != 0)
            continue;
        handles::RegKey key;
        // Creating a key that already exists just opens it, so an existing key also gives true.
        return RegCreateKeyExA(root.key, name.c_str() + length, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                               key.receive(), nullptr) == ERROR_SUCCESS;
    }
    // A name with none of these prefixes creates nothing and gives false.
    return false;
}

} // namespace

bool LoadAclFunctions()
{
    // A second call while the functions are bound does nothing.
    if (g_acl.library)
        return true;
    g_acl.library.reset(LoadLibraryA("ADVAPI32.DLL"));
    if (!g_acl.library)
        return false;
    if (!BindExport(g_acl.library.get(), g_acl.getNamedSecurityInfo, "GetNamedSecurityInfoA") ||
        !BindExport(g_acl.library.get(), g_acl.setEntriesInAcl, "SetEntriesInAclA") ||
        !BindExport(g_acl.library.get(), g_acl.setNamedSecurityInfo, "SetNamedSecurityInfoA") ||
        !BindExport(g_acl.library.get(), g_acl.buildTrusteeWithSid, "BuildTrusteeWithSidA")) {
        // One missing export clears everything, so a partly bound set never stays.
        UnloadAclFunctions();
        return false;
    }
    return true;
}

void UnloadAclFunctions()
{
    g_acl = AclFunctions{};
}

int GrantEveryoneAccess(const char* objectName, SE_OBJECT_TYPE type, DWORD accessMask)
{
    GrantStart start;
    if (!start.Read(objectName, type))
        return -1;

    EXPLICIT_ACCESS_A access{};
    access.grfAccessPermissions = accessMask;
    access.grfAccessMode = GRANT_ACCESS;
    // The grant passes on to subkeys, subfolders and files.
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    g_acl.buildTrusteeWithSid(&access.Trustee, start.everyone.get());
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;

    PACL merged = nullptr;
    // SetEntriesInAcl builds a new ACL from the old one plus the entry and allocates it with
    // LocalAlloc. The object keeps its old DACL until WriteDacl succeeds.
    if (g_acl.setEntriesInAcl(1, &access, start.oldDacl, &merged) != ERROR_SUCCESS)
        return -1;
    const handles::LocalMemory newDacl(merged);
    if (!WriteDacl(objectName, type, DACL_SECURITY_INFORMATION, merged))
        return -1;
    return 0;
}

int GrantEveryoneReadOnly(const char* keyName)
{
    GrantStart start;
    if (!start.Read(keyName, SE_REGISTRY_KEY))
        return -1;

    // Room for every old entry plus the new one.
    DWORD size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(start.everyone.get());
    ACL_SIZE_INFORMATION info{};
    // With no old DACL, info stays zeroed, so no bytes and no entries are added.
    if (start.oldDacl && !GetAclInformation(start.oldDacl, &info, sizeof info, AclSizeInformation))
        return -1;
    size += info.AclBytesInUse;
    // Rounded up to a multiple of 4 for InitializeAcl; for example, 45 becomes 48.
    std::vector<BYTE> buffer((size + 3) & ~3u);
    auto* dacl = reinterpret_cast<PACL>(buffer.data());
    if (!InitializeAcl(dacl, static_cast<DWORD>(buffer.size()), ACL_REVISION))
        return -1;

    // Old entries are copied in their old order, so their deny-before-allow order is kept.
    for (DWORD i = 0; start.oldDacl && i < info.AceCount; ++i) {
        void* raw = nullptr;
        if (!GetAce(start.oldDacl, i, &raw))
            return -1;
        auto* header = static_cast<ACE_HEADER*>(raw);
        // Only Everyone's plain allow entries are dropped. Any deny entries for Everyone stay.
        if (header->AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(raw)->SidStart, start.everyone.get()))
            continue;
        // Kept as the key's own entry: once the DACL is protected nothing
        // inherited reaches it any more.
        std::vector<BYTE> copy(static_cast<BYTE*>(raw), static_cast<BYTE*>(raw) + header->AceSize);
        reinterpret_cast<ACE_HEADER*>(copy.data())->AceFlags &= static_cast<BYTE>(~INHERITED_ACE);
        // MAXDWORD appends the entry at the end of the list.
        if (!AddAce(dacl, ACL_REVISION, MAXDWORD, copy.data(), static_cast<DWORD>(copy.size())))
            return -1;
    }
    // The new read entry comes last and is inherited by subkeys and values' objects below the key.
    if (!AddAccessAllowedAceEx(dacl, ACL_REVISION, CONTAINER_INHERIT_ACE | OBJECT_INHERIT_ACE, KEY_READ,
                               start.everyone.get()))
        return -1;

    // PROTECTED_DACL_SECURITY_INFORMATION stops the parents' entries from flowing in again.
    if (!WriteDacl(keyName, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, dacl))
        return -1;
    return 0;
}

bool GrantRegistryAccess(const char* root)
{
    if (!LoadAclFunctions())
        return false;
    // Only the read-only key decides the answer; the results of the read-write grants are not
    // kept.
    bool readOnlyHeld = true;
    for (const KeyGrant& key : kSuiteKeys) {
        const std::string name = std::string(root) + key.path;
        // The key is created before its DACL is read. readOnlyHeld comes last, so an earlier
        // failure still lets later keys be granted.
        if (key.readOnly)
            readOnlyHeld = CreateNamedKey(name) && GrantEveryoneReadOnly(name.c_str()) == 0 && readOnlyHeld;
        else
            GrantEveryoneAccess(name.c_str(), SE_REGISTRY_KEY, KEY_READ | KEY_WRITE);
    }
    UnloadAclFunctions();
    return readOnlyHeld;
}

void GrantFolderAccess(const char* folder)
{
    if (!LoadAclFunctions())
        return;
    // A null folder grants nothing, but the functions are still loaded and unloaded.
    if (folder != nullptr)
        GrantEveryoneAccess(folder, SE_FILE_OBJECT, kFolderAccess);
    UnloadAclFunctions();
}

bool IsLocalSystem()
{
    BYTE sid[SECURITY_MAX_SID_SIZE] = {};
    DWORD size = sizeof sid;
    if (!CreateWellKnownSid(WinLocalSystemSid, nullptr, sid, &size))
        return false;
    BOOL member = FALSE;
    // A null token means the calling thread's effective token. The answer is true only when the
    // call succeeds and reports membership.
    return CheckTokenMembership(nullptr, sid, &member) && member;
}
