/*
 * Lets a user choose where the console keeps its files, either a local settings folder or a
 * server, and how often it updates from a server. Any change to a choice marks the dialog changed
 * and disables OK until Attach has tested the new location. The test binds a fresh file-objects
 * server to the location, tests its connection and signs the last user in through its password
 * file, keeping that user in m_signedInUser. OK then moves the console to the attached location,
 * stores the interval and offers replication. A failed move returns the dialog to the changed
 * state and may ask for a new sign-in.
 */
#include "console/admin/NetworkSettingsDlg.h"

#include <commctrl.h>
#include <shlobj.h>

#include <exception>
#include <vector>

#include "console/admin/FolderPath.h"
#include "console/admin/ReplicationOffer.h"
#include "console/admin/ServerName.h"
#include "console/admin/StorageMove.h"
#include "console/admin/SystemMessage.h"
#include "console/admin/UpdateInterval.h"
#include "console/app/AppSeams.h"
#include "console/app/ConsolePrivileges.h"
#include "console/app/RegistryValues.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "handles/ComPtr.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/NetworkSettingsIds.h"
#include "ui/ResourceModule.h"
#include "ui/Window.h"

namespace {

constexpr char kNetworkObjectErrorText[] = "Error initializing network object.";
constexpr char kLocalPromptText[] = "Connecting to Local Computer";
constexpr char kServerPromptPrefix[] = "Connecting to ";
constexpr char kSettingsFolderName[] = "settings\\";
constexpr char kHelpFileName[] = "dunmgr.hlp";
constexpr char kProductLinkAddress[] = "https://www.kestrane.com/quorvane";

// What the console says when OK cannot move it to the attached location.
constexpr char kMoveRefusedText[] = "The console stays on its previous storage location.";
// MoveFailureText picks one of these texts from the StorageMoveStep that failed.
constexpr char kMoveReadCurrentText[] = "The current storage settings could not be read.";
constexpr char kMoveStoreText[] = "The new storage settings could not be stored.";
constexpr char kMoveBindText[] = "The new storage location could not be opened.";
constexpr char kMovePrivilegeDataText[] =
    "The console-user file \"dunmgr.ad\" of the new storage location could not be loaded.";
constexpr char kMoveSignedInUserText[] = "The signed-in user could not be handed over to the new storage location.";
constexpr char kMoveNotRestoredText[] =
    "The previous storage location could not be restored either: check the storage settings before going on.";
constexpr char kMoveSignInAgainText[] = "Please sign in again to the previous storage location.";
constexpr char kSignInAgainPrompt[] = "Signing in to the previous storage location";
// SignInAgain shows this while nobody is signed in to the previous location; Retry opens the
// sign-in again.
constexpr char kNobodySignedInText[] =
    "Nobody is signed in to the console now.\n\n"
    "The console keeps running on its previous storage location, but every command that needs a console "
    "privilege (File > Save, Network > Settings, Network > Replication, the Group Manager and the console users) "
    "answers that you do not have access.\n\n"
    "Choose Retry to sign in now, or close the console and start it again to sign in.";
// Followed by the folder and the system's reason.
constexpr char kFolderNotCreatedText[] = "The folder could not be created:";

// Texts of the machine key are read whole up to this size.
constexpr DWORD kMachinePathSize = 500;
// Texts taken from the dialog's edits and labels.
constexpr int kEditTextSize = 260;

std::string WindowText(HWND window, int size = kEditTextSize)
{
    std::vector<char> text(static_cast<size_t>(size), '\0');
    // GetWindowTextA stops within size bytes and the buffer starts zero-filled, so a longer text
    // comes back cut to size - 1 characters.
    GetWindowTextA(window, text.data(), size);
    return text.data();
}

std::string ErrorText(HRESULT error)
{
    char text[32];
    // 32 bytes hold the fixed part plus eight hex digits; for example, E_FAIL gives " (error
    // 0x80004005)".
    wsprintfA(text, " (error 0x%08X)", static_cast<unsigned>(error));
    return text;
}

std::string SystemErrorText(DWORD error)
{
    const std::string result = SystemMessage(error);
    // Falls back to the bare code when the system has no message for it; for example, error 5
    // gives " (error 0x80070005)".
    return result.empty() ? ErrorText(HRESULT_FROM_WIN32(error)) : result;
}

const char* MoveFailureText(StorageMoveStep step)
{
    // StorageType and Location share the storing text, and every step not listed here gets
    // kMoveBindText.
    switch (step) {
    case StorageMoveStep::ReadCurrent:
        return kMoveReadCurrentText;
    case StorageMoveStep::StorageType:
    case StorageMoveStep::Location:
        return kMoveStoreText;
    case StorageMoveStep::PrivilegeData:
        return kMovePrivilegeDataText;
    case StorageMoveStep::SignedInUser:
        return kMoveSignedInUserText;
    default:
        return kMoveBindText;
    }
}

// The first "%s" of a text of the language module replaced by the name; the
// module's text is never used as a format, so no other '%' in it can misread
// the arguments.
std::string WithName(const std::string& text, const std::string& name)
{
    const size_t at = text.find("%s");
    // For example, "Server %s not found" with "srv" gives "Server srv not found"; a text without
    // "%s" comes back unchanged.
    return at == std::string::npos ? text : text.substr(0, at) + name + text.substr(at + 2);
}

// The last signed-in user, offered by the sign-in: the whole 260-byte value, cut to
// end inside the buffer.
void ReadLastUser(ConsoleServices& services, char (&buffer)[kTextBufferSize])
{
    services.ReadUserValue("LastUser", buffer, sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
}

void ShowArrowCursor()
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

} // namespace

CNetworkSettingsDlg::CNetworkSettingsDlg(ConsoleServices& services) : m_services(services)
{
}

CNetworkSettingsDlg::~CNetworkSettingsDlg()
{
    // The signed-in user's data must not outlive the dialog.
    ForgetSignedInUser();
}

INT_PTR CNetworkSettingsDlg::DoModal(HWND owner)
{
    return doModal(ui::resourceModule(), IDD_NETWORK_SETTINGS, owner);
}

void CNetworkSettingsDlg::ForgetSignedInUser()
{
    // SecureZeroMemory is kept even though the structure is not read again afterwards, so no
    // credential stays in memory.
    SecureZeroMemory(&m_signedInUser, sizeof m_signedInUser);
}

int CNetworkSettingsDlg::Box(const char* text, UINT type) const
{
    // Without this, the wait cursor set by TestLocation would stay over the box.
    ShowArrowCursor();
    return AppMessageBox(m_hWnd, text, m_services.Title().c_str(), type);
}

int CNetworkSettingsDlg::StringBox(int id, UINT type) const
{
    return Box(AppText(id), type);
}

bool CNetworkSettingsDlg::onInit()
{
    // Denied access closes the dialog at once. View-only access shows the settings, with every
    // control that changes them disabled further down.
    const WindowAccess access = CheckWindowPrivilege(m_services.Privileges(), m_hWnd, kPrivConfigureServer);
    m_mayView = access != WindowAccess::Denied;
    m_mayModify = access == WindowAccess::Full;
    if (!m_mayView) {
        end(IDCANCEL);
        return true;
    }

    // m_endCode stays 0 until a test succeeds, and both OK and Cancel end with it, so the caller
    // sees IDOK only after a successful attach.
    m_endCode = 0;
    m_interval = item(IDC_NS_INTERVAL);
    m_serverName = item(IDC_NS_SERVER_NAME);
    m_localButton = item(IDC_NS_LOCAL);
    m_serverButton = item(IDC_NS_SERVER);
    m_selectButton = item(IDC_NS_SELECT);
    m_attachButton = item(IDC_NS_ATTACH);
    m_okButton = item(IDOK);
    m_folderLabel = item(IDC_NS_FOLDER);
    m_spin = item(IDC_NS_INTERVAL_SPIN);
    if (HWND link = item(IDC_NS_PRODUCT_LINK))
        m_productLink.attach(link, kProductLinkAddress);

    ShowFolderLabel();

    // The spin buttons took the interval box as their buddy when they were created
    // (auto-buddy); setting it again would narrow the box a second time.
    SendMessageA(m_spin, UDM_SETRANGE, 0, MAKELPARAM(kMaxIntervalMinutes, kMinIntervalMinutes));

    IFileObjects* files = m_services.FileObjects();
    DWORD interval = 0;
    if (files != nullptr)
        files->GetUpdateIntervalMs(&interval);
    SetWindowTextA(m_interval, IntervalText(interval).c_str());
    // Limits the interval box to two characters.
    SendMessageA(m_interval, EM_LIMITTEXT, 2, 0);

    char location[kEditTextSize] = {};
    DWORD type = 0;
    if (files != nullptr) {
        // One byte is held back and zeroed below, so the location ends with a terminator whatever
        // the call writes.
        files->GetLocation(location, sizeof location - 1);
        files->GetStorageType(&type);
    }
    location[sizeof location - 1] = '\0';

    const bool serverEnabled = IsWindowEnabled(m_serverButton) != FALSE;
    // Local storage: the interval controls stay off, because OnTypeChanged enables them only for
    // the server type.
    if (type == kStorageLocalFolder) {
        if (IsWindowEnabled(m_localButton))
            CheckDlgButton(m_hWnd, IDC_NS_LOCAL, BST_CHECKED);
        EnableWindow(m_spin, FALSE);
        EnableWindow(m_interval, FALSE);
    } else if (type == kStorageServer) {
        // If the server button is disabled, nothing is checked and the server name is shown
        // disabled.
        if (serverEnabled) {
            CheckDlgButton(m_hWnd, IDC_NS_SERVER, BST_CHECKED);
            EnableWindow(m_serverName, TRUE);
            EnableWindow(m_selectButton, TRUE);
            SetWindowTextA(m_serverName, location);
            EnableWindow(m_spin, TRUE);
            EnableWindow(m_interval, TRUE);
        } else {
            EnableWindow(m_serverName, FALSE);
        }
    } else {
        EnableWindow(m_spin, FALSE);
        EnableWindow(m_interval, FALSE);
    }
    // The link is hidden once a known storage type is set.
    if (m_productLink.handle() != nullptr && (type == kStorageLocalFolder || type == kStorageServer))
        ShowWindow(m_productLink.handle(), SW_HIDE);

    // Filling the edits above is no change of the user's.
    m_changed = false;
    // Nothing is attached yet, so Attach waits for a change while OK stays usable for the current
    // settings.
    m_attached = false;
    EnableWindow(m_attachButton, FALSE);
    EnableWindow(m_okButton, TRUE);

    // Without modify rights, every control that changes or applies the settings is disabled, and
    // OK would end with IDCANCEL anyway.
    if (!m_mayModify) {
        for (HWND control : {m_attachButton, m_okButton, m_localButton, m_serverButton, m_serverName, m_selectButton,
                             m_interval, m_spin})
            EnableWindow(control, FALSE);
    }
    return true;
}

void CNetworkSettingsDlg::ShowFolderLabel()
{
    char path[kMachinePathSize + 1] = {};
    // Without an install path, the label keeps its resource text, which OnAttach then uses as the
    // folder.
    if (!ReadRegistryText(HKEY_LOCAL_MACHINE, kRuntimeSettingsKey, "Path", path, sizeof path) || path[0] == '\0')
        return;
    const std::string folder = WithTrailingBackslash(path) + kSettingsFolderName;
    SetWindowTextA(m_folderLabel, folder.c_str());
}

bool CNetworkSettingsDlg::onCommand(WORD id, WORD code, HWND control)
{
    // The type buttons and the edits, including the extra ones, all go through MarkChanged, so any
    // change needs a new attach.
    switch (id) {
    case IDC_NS_LOCAL:
    case IDC_NS_TYPE_EXTRA1:
    case IDC_NS_TYPE_EXTRA2:
    case IDC_NS_SERVER:
        if (code == BN_CLICKED)
            OnTypeChanged(id);
        return true;
    case IDC_NS_EDIT_EXTRA1:
    case IDC_NS_EDIT_EXTRA2:
    case IDC_NS_SERVER_NAME:
    case IDC_NS_EDIT_EXTRA3:
        if (code == EN_CHANGE)
            OnEditChanged();
        return true;
    case IDC_NS_SELECT:
        if (code == BN_CLICKED)
            OnSelectServer();
        return true;
    case IDC_NS_ATTACH:
        if (code == BN_CLICKED)
            OnAttach();
        return true;
    default:
        return ui::Dialog::onCommand(id, code, control);
    }
}

bool CNetworkSettingsDlg::onMessage(UINT msg, WPARAM, LPARAM lParam, INT_PTR& result)
{
    if (msg != WM_HELP)
        return false;
    // Setting result to TRUE reports the help request as handled; every other message returns
    // false.
    OnHelp(reinterpret_cast<const HELPINFO*>(lParam));
    result = TRUE;
    return true;
}

void CNetworkSettingsDlg::MarkChanged()
{
    // Any change drops an earlier attach, and OK stays disabled until Attach has tested the new
    // choice.
    m_changed = true;
    m_attached = false;
    EnableWindow(m_attachButton, TRUE);
    EnableWindow(m_okButton, FALSE);
}

void CNetworkSettingsDlg::OnTypeChanged(WORD id)
{
    MarkChanged();
    // Only the server type uses a name, the browse button and the update interval; every other
    // type disables them.
    const BOOL server = id == IDC_NS_SERVER ? TRUE : FALSE;
    for (HWND control : {m_serverName, m_selectButton, m_interval, m_spin})
        EnableWindow(control, server);
}

void CNetworkSettingsDlg::OnEditChanged()
{
    MarkChanged();
}

bool CNetworkSettingsDlg::BrowseForComputer(std::string& name)
{
    LPITEMIDLIST root = nullptr;
    // If the network folder cannot be located, the browser starts from its default root.
    if (FAILED(SHGetSpecialFolderLocation(m_hWnd, CSIDL_NETWORK, &root)))
        root = nullptr;
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = m_hWnd;
    info.pidlRoot = root;
    info.pszDisplayName = displayName;
    info.ulFlags = BIF_BROWSEFORCOMPUTER;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    // Only the display name is needed, so the chosen item is freed at once; afterwards its pointer
    // is only compared with null.
    if (chosen != nullptr)
        CoTaskMemFree(chosen);
    if (root != nullptr)
        CoTaskMemFree(root);
    if (chosen == nullptr)
        return false;
    name = displayName;
    return true;
}

void CNetworkSettingsDlg::OnSelectServer()
{
    // A cancelled browser leaves the name that was there.
    std::string name;
    if (BrowseForComputer(name))
        SetWindowTextA(m_serverName, name.c_str());
}

bool CNetworkSettingsDlg::IsKeyHeld(int virtualKey) const
{
    // The high bit of GetKeyState's result is set while the key is down.
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

void CNetworkSettingsDlg::OnAttach()
{
    if (!m_mayModify)
        return;
    try {
        m_services.Log("Testing storage location");
        // Holding Shift during the click asks for the full connection test, and holding Control
        // skips server name validation.
        const bool fullTest = IsKeyHeld(VK_SHIFT);
        m_services.Log(fullTest ? "Performing full test" : "Performing normal test");
        const bool bypassValidation = IsKeyHeld(VK_CONTROL);
        m_services.Log(bypassValidation ? "Bypassing server name validation" : "Validating server name");
        // An attach with nothing changed only tells the user so.
        if (!m_changed) {
            StringBox(IDS_SERVER_UNCHANGED, 0);
            return;
        }

        if (IsDlgButtonChecked(m_hWnd, IDC_NS_LOCAL) == BST_CHECKED) {
            m_services.Log("Testing local storage");
            // The folder comes from the label that ShowFolderLabel filled, and it is created if
            // missing before the test.
            const std::string folder = WithTrailingBackslash(ui::Window(m_folderLabel).text());
            DWORD error = 0;
            if (!CreateFolderPath(folder, &error)) {
                Box((std::string(kFolderNotCreatedText) + "\n" + folder + "\n\n" + SystemErrorText(error)).c_str(),
                    MB_ICONHAND);
                return;
            }
            TestLocation(kStorageLocalFolder, folder, kLocalPromptText, fullTest);
        } else if (IsDlgButtonChecked(m_hWnd, IDC_NS_SERVER) == BST_CHECKED) {
            m_services.Log("Testing network storage");
            const std::string name = WindowText(m_serverName);
            // An empty name is refused even when validation is bypassed.
            if (name.empty() || (!bypassValidation && ValidateServerName(name.c_str()) != S_OK)) {
                std::string text;
                // If building the message throws, a fixed text from the resources is shown
                // instead.
                try {
                    text = WithName(AppText(IDS_SERVER_NAME_INVALID), name) + "\n\n" + AppText(IDS_SERVER_NAME_HINT);
                } catch (const std::exception&) {
                    StringBox(IDS_SERVER_NAME_MESSAGE_FAILED, MB_ICONHAND);
                    return;
                }
                Box(text.c_str(), MB_ICONHAND);
                return;
            }
            // The sign-in prompt names the server, for example "Connecting to srv".
            TestLocation(kStorageServer, name, kServerPromptPrefix + name, fullTest);
        } else {
            StringBox(IDS_CHOOSE_SETTING, MB_ICONHAND);
        }
    } catch (const std::exception&) {
        // Any exception wipes a sign-in that was partly taken and restores the normal cursor, and
        // the dialog stays open.
        ForgetSignedInUser();
        ShowArrowCursor();
    }
}

void CNetworkSettingsDlg::TestLocation(DWORD type, const std::string& location, const std::string& prompt,
                                       bool fullTest)
{
    const std::string boundText = BoundLocationText(type, location);
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    handles::ComPtr<IFileObjects> files;
    // A separate server object is bound to the candidate location, so the console's own file
    // objects are untouched during the test; it is released when files goes out of scope.
    if (FAILED(CreateFileObjectsServer(files.receive())) || !files) {
        ShowArrowCursor();
        return;
    }
    if (FAILED(files->Initialize(boundText.c_str(), static_cast<DWORD>(boundText.size())))) {
        Box(kNetworkObjectErrorText, MB_ICONHAND);
        return;
    }
    m_services.Log("Initialized client");
    // TRUE asks for the full test that Shift selected.
    if (FAILED(files->TestConnection(fullTest ? TRUE : FALSE))) {
        m_services.Log("Network test failed");
        StringBox(IDS_NO_COMMUNICATION, MB_ICONHAND);
        return;
    }
    m_services.Log("Network test succeeded");
    handles::ComPtr<IPrivilegeObject> privileges;
    // A location without a password file cannot be attached: both notes are shown and the attach
    // stops.
    if (FAILED(OpenPasswordFile(files.get(), privileges.receive()))) {
        m_services.Log("Password file not found");
        StringBox(IDS_PASSWORD_NOT_SET, MB_ICONINFORMATION);
        StringBox(IDS_PASSWORD_NOT_SET_PROCEED, MB_ICONHAND);
        return;
    }

    m_services.Log("Authenticating user");
    char lastUser[kTextBufferSize] = {};
    ReadLastUser(m_services, lastUser);
    // Wiped before the sign-in fills it, so a failed sign-in leaves nothing of an earlier one
    // behind.
    ForgetSignedInUser();
    const HRESULT signedIn = privileges->SignIn(lastUser, m_hWnd, prompt.c_str(), &m_signedInUser);
    // The privilege object is released right after the sign-in, and only the signed-in user is
    // kept.
    privileges.reset();
    if (FAILED(signedIn)) {
        ForgetSignedInUser();
        m_services.Log("Authentication failed");
        StringBox(IDS_SIGN_IN_INVALID, MB_ICONHAND);
        return;
    }
    m_services.Log("Authentication successful");

    m_services.Log("Writing new storage information");
    // Only recorded here; OK moves the console there through ApplyAttachedLocation.
    m_attachedType = type;
    m_attachedLocation = location;
    DWORD interval = 0;
    // The box now shows the interval stored at the new location.
    files->GetUpdateIntervalMs(&interval);
    SetWindowTextA(m_interval, IntervalText(interval).c_str());
    EnableWindow(m_attachButton, FALSE);
    EnableWindow(m_okButton, TRUE);
    m_attached = true;
    m_changed = false;
    StringBox(IDS_CONNECTION_SUCCESSFUL, MB_ICONINFORMATION);
    // From here on, Cancel also ends with IDOK.
    m_endCode = IDOK;
}

bool CNetworkSettingsDlg::ApplyAttachedLocation()
{
    // The move uses the console's current file objects and privileges, together with the user
    // signed in during the attach.
    const StorageMoveResult moved = MoveToStorageLocation(m_services.FileObjects(), m_services.Privileges(),
                                                          m_attachedType, m_attachedLocation, m_signedInUser);
    // The user's password is needed no longer, whatever happened.
    ForgetSignedInUser();
    m_attached = false;
    if (moved.moved())
        return true;

    m_services.Log("Changing the storage location failed");
    // For example, a failed Location step with E_FAIL adds "The new storage settings could not be
    // stored. (error 0x80004005)" below the refusal.
    std::string text = std::string(kMoveRefusedText) + "\n\n" + MoveFailureText(moved.failedStep) +
        ErrorText(moved.error);
    if (!moved.restored)
        text += std::string("\n\n") + kMoveNotRestoredText;
    if (moved.signInLost)
        text += std::string("\n\n") + kMoveSignInAgainText;
    Box(text.c_str(), MB_ICONHAND);
    // The box comes first, so the user knows why the sign-in appears.
    if (moved.signInLost)
        SignInAgain();
    // Back to the state of an edit: a new attach is needed before OK.
    MarkChanged();
    return false;
}

void CNetworkSettingsDlg::SignInAgain()
{
    if (m_services.Privileges() == nullptr)
        return;
    // Repeats until a sign-in succeeds or the user picks Cancel on the warning; after Cancel,
    // nobody is signed in.
    do {
        char lastUser[kTextBufferSize] = {};
        ReadLastUser(m_services, lastUser);
        if (SUCCEEDED(m_services.Privileges()->SignIn(lastUser, m_hWnd, kSignInAgainPrompt, nullptr)))
            return;
        m_services.Log("Sign-in after the failed move was cancelled");
    } while (Box(kNobodySignedInText, MB_ICONEXCLAMATION | MB_RETRYCANCEL) == IDRETRY);
}

void CNetworkSettingsDlg::OfferReplication()
{
    RunReplicationOffer(m_services, GetActiveWindow());
}

void CNetworkSettingsDlg::onOK()
{
    // Without modify rights, OK changes nothing and ends as a cancel.
    if (!m_mayModify) {
        end(IDCANCEL);
        return;
    }
    // A change that was never attached blocks OK.
    if (m_changed && !m_attached) {
        StringBox(IDS_ATTACH_FIRST, MB_ICONINFORMATION);
        return;
    }
    // Once applied, the location is not applied again by a later OK.
    if (m_attached && !ApplyAttachedLocation())
        return;

    // Read only after a successful move, so a failed move stops before any interval is stored.
    const IntervalEntry entry = ParseIntervalText(WindowText(m_interval));
    if (entry.accepted) {
        if (m_services.FileObjects() != nullptr)
            m_services.FileObjects()->SetUpdateIntervalMs(entry.milliseconds);
        ShowArrowCursor();
        OfferReplication();
        end(m_endCode);
        return;
    }
    StringBox(IDS_INTERVAL_RANGE, MB_ICONHAND);
    // A rejected entry is replaced by the text ParseIntervalText supplies, and the dialog stays
    // open with focus on the box.
    SetWindowTextA(m_interval, entry.resetText);
    SetFocus(m_interval);
}

void CNetworkSettingsDlg::onCancel()
{
    // After a successful attach, Cancel still ends with IDOK.
    end(m_endCode);
}

void CNetworkSettingsDlg::OnHelp(const HELPINFO* help)
{
    // Without help info there is no topic to show, and the same holds without a stored path or a
    // context id below.
    if (help == nullptr)
        return;
    const std::string folder = m_services.ReadUserString("Path", kTextBufferSize);
    if (folder.empty() || help->dwContextId == 0)
        return;
    const std::string file = WithTrailingBackslash(folder) + kHelpFileName;
    // Shows the control's topic as a popup from the help file in the user's stored folder.
    WinHelpA(m_hWnd, file.c_str(), HELP_CONTEXTPOPUP, help->dwContextId);
}
