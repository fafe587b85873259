// Sign-in at start-up and the check of the current group.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "console/app/AppSeams.h"
#include "console/app/RegistryValues.h"
#include "console/app/StartupSteps.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"
#include "outside/IPrivilegeObject.h"

namespace {

constexpr char kDefaultSignInUser[] = "Admin";
constexpr char kDefaultGroupName[] = "Default";
constexpr char kLocalPrompt[] = "Connecting to Local Computer";
constexpr char kServerPromptPrefix[] = "Connecting to ";
constexpr char kNoWindowsUser[] = "None";
constexpr char kLocalStorageText[] = "Not Active";
constexpr char kGroupQuestionFormat[] = "%s %s %s (%s).\n%s %s?";

constexpr int kSignInAttempts = 3;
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

// True when the group manager lists a group of exactly this name.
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
    groups->FreeList(&list);
    return found;
}

} // namespace

bool CVOSApp::AuthenticateUser()
{
    Log("Authenticating User");
    char user[kTextBufferSize] = {};
    std::strcpy(user, kDefaultSignInUser);
    ReadUserText("LastUser", user, sizeof user);

    std::string prompt = kLocalPrompt;
    DWORD storageType = 0;
    if (FAILED(m_pFileObjects->GetStorageType(&storageType)) || storageType != kStorageLocalFolder) {
        char location[kTextBufferSize] = {};
        if (FAILED(m_pFileObjects->GetLocation(location, sizeof location)))
            location[0] = '\0';
        location[sizeof location - 1] = '\0';
        prompt = std::string(kServerPromptPrefix) + location;
    }

    for (int attempt = 1;; ++attempt) {
        const HRESULT result = m_pPrivilege->SignIn(user, nullptr, prompt.c_str(), nullptr);
        if (SUCCEEDED(result))
            break;
        if (result == E_ABORT) {
            Log("User Authentication Cancelled");
            return false;
        }
        Sleep(kRetryPauseMs);
        if (attempt == kSignInAttempts) {
            Sleep(kGiveUpPauseMs);
            return false;
        }
    }

    Log("User Authenticated");
    char signedIn[kTextBufferSize] = {};
    if (SUCCEEDED(m_pPrivilege->GetSignedInUserName(signedIn))) {
        signedIn[sizeof signedIn - 1] = '\0';
        std::memcpy(user, signedIn, sizeof user);
    }
    WriteUserValue("LastUser", user, sizeof user);
    m_userName = user;
    return true;
}

void CVOSApp::VerifyLastGroup(bool prompt)
{
    Log("Enumming item");
    const bool exists = GroupExists(m_pFileObjects, m_currentGroup);
    Log("Done looping through the list");

    if (!exists) {
        CloseSplash();
        Log("Previous group doesn't exist");
        IGroupManager* groups = nullptr;
        if (m_pFileObjects && SUCCEEDED(m_pFileObjects->GetGroupManager(&groups)) && groups) {
            char group[kTextBufferSize] = {};
            if (SUCCEEDED(groups->GetDefaultGroup(group, sizeof group))) {
                group[sizeof group - 1] = '\0';
            } else {
                std::strcpy(group, kDefaultGroupName);
                groups->AddGroup(group);
                groups->SetDefaultGroup(group);
            }
            m_currentGroup = group;
        }
    }

    if (prompt)
        ConfirmGroupForUser(m_currentGroup);

    if (m_steps)
        m_steps->BroadcastGroupToSnapins(*this);

    LogError("Saving the group name");
    WriteUserValue("LastGroup", m_currentGroup.c_str(), static_cast<DWORD>(m_currentGroup.size() + 1));
    UpdateStorageText();
    LogError("Done verifying the last group");
}

void CVOSApp::UpdateStorageText()
{
    DWORD type = 0;
    if (!m_pFileObjects || FAILED(m_pFileObjects->GetStorageType(&type)))
        type = 0;
    if (type == kStorageLocalFolder) {
        m_storageText = kLocalStorageText;
    } else if (type == kStorageServer) {
        char info[kTextBufferSize] = {};
        m_storageText = ReadRegistryText(HKEY_LOCAL_MACHINE, kRuntimeSettingsKey, "StorageInfo", info, sizeof info,
                                         true)
            ? info
            : "";
    } else {
        m_storageText = AppText(kIdsUnknown);
    }
}

void CVOSApp::ConfirmGroupForUser(std::string& group)
{
    if (group.empty())
        return;
    char resolved[kTextBufferSize] = {};
    IGroupManager* groups = nullptr;
    DWORD source = 0;
    if (!m_pFileObjects || FAILED(m_pFileObjects->GetGroupManager(&groups)) || !groups ||
        FAILED(groups->ResolveGroup(nullptr, nullptr, resolved, sizeof resolved - 1, &source))) {
        std::memset(resolved, 0, sizeof resolved);
        std::strncpy(resolved, AppText(kIdsDefaultGroup), sizeof resolved - 1);
    }
    resolved[sizeof resolved - 1] = '\0';
    if (lstrcmpiA(group.c_str(), resolved) == 0)
        return;

    char windowsUser[kWindowsUserBufferSize] = {};
    if (!m_pFileObjects || FAILED(m_pFileObjects->GetWindowsUserName(windowsUser, sizeof windowsUser)))
        std::strcpy(windowsUser, kNoWindowsUser);
    windowsUser[sizeof windowsUser - 1] = '\0';

    char question[kQuestionBufferSize] = {};
    std::snprintf(question, sizeof question, kGroupQuestionFormat, AppText(kIdsUser), windowsUser,
                  AppText(kIdsNotMember), group.c_str(), AppText(kIdsChangeGroup), resolved);
    if (AppMessageBox(SnapinHostMainWindow(), question, AppText(kIdsQuestionCaption),
                      MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND) == IDYES)
        group = resolved;
}

HWND CVOSApp::SnapinHostMainWindow()
{
    return m_steps ? m_steps->SnapinHostMainWindow(*this) : nullptr;
}
