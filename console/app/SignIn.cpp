/*
 * Sign-in at start-up and the group checks, as plain steps over the file-objects, privilege and
 * group-manager interfaces. SignInUser builds a prompt that names the storage location and hands
 * it to SignInWithTries, which offers the privilege server's dialog up to kSignInAttempts times.
 * GroupExists, TakeDefaultGroup and ConfirmGroupForUser each fetch the group manager afresh and
 * give up quietly without one. ConfirmGroupForUser asks its question through Prompt(), so a
 * replaced prompt answers it.
 */
#include "console/app/SignIn.h"

#include <cstdio>
#include <cstring>

#include "console/app/UserPrompt.h"
#include "console/app/RegistryValues.h"
#include "console/app/StringResources.h"
#include "console/app/SettingsKeys.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"
#include "outside/IPrivilegeObject.h"
#include "ui/ModalWindow.h"

namespace {

constexpr char kDefaultGroupName[] = "Default";
constexpr char kNoWindowsUser[] = "None";
constexpr char kLocalStorageText[] = "Not Active";
constexpr char kGroupQuestionFormat[] = "%s %s %s (%s).\n%s %s?";

constexpr DWORD kRetryPauseMs = 250;
constexpr DWORD kGiveUpPauseMs = 500;
constexpr DWORD kWindowsUserBufferSize = 96;
constexpr DWORD kQuestionBufferSize = 1024;

// String ids of the language module.
constexpr int kIdsDefaultGroup = 16;
constexpr int kIdsUnknown = 71;
constexpr int kIdsUser = 139;
constexpr int kIdsNotMember = 201;
constexpr int kIdsChangeGroup = 202;
constexpr int kIdsQuestionCaption = 203;

} // namespace

bool GroupExists(IFileObjects* files, const std::string& group)
{
    IGroupManager* groups = nullptr;
    if (!files || FAILED(files->GetGroupManager(&groups)) || !groups)
        return false;
    GroupList list;
    if (!list.valid())
        return false;
    bool found = false;
    if (SUCCEEDED(groups->EnumGroups(&list))) {
        for (const GroupListEntry& entry : list)
            if (entry.name && group == entry.name) {
                found = true;
                break;
            }
    }
    // The list is freed whether or not the enumeration succeeded.
    groups->FreeList(&list);
    return found;
}

SignInOutcome SignInUser(IFileObjects* files, IPrivilegeObject* privileges, char (&user)[kTextBufferSize])
{
    std::string prompt = kLocalSignInPrompt;
    DWORD storageType = 0;
    // A failed type query counts as not local, so the prompt names the location.
    if (FAILED(files->GetStorageType(&storageType)) || storageType != kStorageLocalFolder) {
        char location[kTextBufferSize] = {};
        if (FAILED(files->GetLocation(location, sizeof location)))
            location[0] = '\0';
        // Terminates the text in case the server filled all 260 bytes.
        location[sizeof location - 1] = '\0';
        prompt = std::string(kServerSignInPromptPrefix) + location;
    }

    return SignInWithTries(privileges, nullptr, prompt.c_str(), user);
}

SignInOutcome SignInWithTries(IPrivilegeObject* privileges, HWND owner, const char* prompt,
                              char (&user)[kTextBufferSize], SignedInUser* record)
{
    // Success leaves the loop, E_ABORT returns Cancelled at once, and each other failure pauses
    // 250 ms. With three attempts, three failures wait 250 + 250 + 250 + 500 = 1250 ms before
    // Failed.
    for (int attempt = 1;; ++attempt) {
        HRESULT result = E_FAIL;
        {
            const ui::ModalWindow signInWindow;
            result = privileges->SignIn(user, owner, prompt, record);
        }
        if (SUCCEEDED(result))
            break;
        if (result == E_ABORT)
            return SignInOutcome::Cancelled;
        Sleep(kRetryPauseMs);
        if (attempt == kSignInAttempts) {
            Sleep(kGiveUpPauseMs);
            return SignInOutcome::Failed;
        }
    }

    char signedIn[kTextBufferSize] = {};
    if (SUCCEEDED(privileges->GetSignedInUserName(signedIn))) {
        signedIn[sizeof signedIn - 1] = '\0';
        // Copies the whole terminated buffer; when the server reports no name, user keeps the text
        // it had.
        std::memcpy(user, signedIn, sizeof signedIn);
    }
    return SignInOutcome::SignedIn;
}

void TakeDefaultGroup(IFileObjects* files, std::string& current)
{
    IGroupManager* groups = nullptr;
    if (!files || FAILED(files->GetGroupManager(&groups)) || !groups)
        return;
    char group[kTextBufferSize] = {};
    if (SUCCEEDED(groups->GetDefaultGroup(group, sizeof group))) {
        group[sizeof group - 1] = '\0';
    } else {
        // With no default group, "Default" is added and made the default; those calls are not
        // checked, and current becomes "Default" either way.
        std::strcpy(group, kDefaultGroupName);
        groups->AddGroup(group);
        groups->SetDefaultGroup(group);
    }
    current = group;
}

std::string StorageTextOf(IFileObjects* files)
{
    DWORD type = 0;
    // A failed query is treated as type 0.
    if (!files || FAILED(files->GetStorageType(&type)))
        type = 0;
    if (type == kStorageLocalFolder)
        return kLocalStorageText;
    if (type == kStorageServer) {
        char info[kTextBufferSize] = {};
        // For a server, the runtime key's StorageInfo text, or empty when it cannot be read.
        return ReadRegistryText(HKEY_LOCAL_MACHINE, kRuntimeSettingsKey, "StorageInfo", info, sizeof info, true) ? info
                                                                                                                 : "";
    }
    return AppText(kIdsUnknown);
}

void ConfirmGroupForUser(IFileObjects* files, HWND owner, std::string& group)
{
    // An empty group is neither checked nor asked about.
    if (group.empty())
        return;
    char resolved[kTextBufferSize] = {};
    IGroupManager* groups = nullptr;
    DWORD source = 0;
    if (!files || FAILED(files->GetGroupManager(&groups)) || !groups ||
        FAILED(groups->ResolveGroup(nullptr, nullptr, resolved, sizeof resolved - 1, &source))) {
        std::memset(resolved, 0, sizeof resolved);
        std::strncpy(resolved, AppText(kIdsDefaultGroup), sizeof resolved - 1);
    }
    resolved[sizeof resolved - 1] = '\0';
    // The comparison ignores case, unlike GroupExists, so "sales" and "Sales" count as the same
    // group and nothing is asked.
    if (lstrcmpiA(group.c_str(), resolved) == 0)
        return;

    char windowsUser[kWindowsUserBufferSize] = {};
    if (!files || FAILED(files->GetWindowsUserName(windowsUser, sizeof windowsUser)))
        std::strcpy(windowsUser, kNoWindowsUser);
    windowsUser[sizeof windowsUser - 1] = '\0';

    char question[kQuestionBufferSize] = {};
    // Fills the format in order: the user label, the Windows user, the not-member text, the group,
    // the change text and the resolved group. Anything longer than 1024 bytes is cut.
    std::snprintf(question, sizeof question, kGroupQuestionFormat, AppText(kIdsUser), windowsUser,
                  AppText(kIdsNotMember), group.c_str(), AppText(kIdsChangeGroup), resolved);
    // Only a Yes answer changes group.
    if (Prompt().Tell(owner, question, AppText(kIdsQuestionCaption), MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) ==
        IDYES)
        group = resolved;
}
