/*
 * Dialog for choosing where the console's shared settings are stored, a local folder or a named
 * server, together with the update interval. onInit checks the privilege and fills the controls
 * from the file objects. Any type change or edit marks the dialog changed: this drops a previous
 * attach, enables Attach and disables OK. Attach validates the location and tests it through the
 * storage attach object. After a successful test, OK moves the storage there, stores the interval
 * and offers replication. View-only users see every control disabled.
 */
#include "console/storage/NetworkSettingsDlg.h"

#include <commctrl.h>

#include <exception>

#include "console/storage/FolderPath.h"
#include "console/storage/ReplicationOffer.h"
#include "console/storage/ServerName.h"
#include "console/storage/StorageAttach.h"
#include "console/app/FormattedText.h"
#include "console/app/SystemMessage.h"
#include "console/storage/UpdateInterval.h"
#include "console/app/UserPrompt.h"
#include "console/app/ConsolePrivileges.h"
#include "console/app/RegistryValues.h"
#include "console/app/StringResources.h"
#include "console/app/SettingsKeys.h"
#include "console/app/SignIn.h"
#include "outside/IFileObjects.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/NetworkSettingsIds.h"
#include "ui/ResourceModule.h"
#include "ui/Window.h"

namespace {

constexpr char kSettingsFolderName[] = "settings\\";
constexpr char kHelpFileName[] = "dunmgr.hlp";
constexpr char kProductLinkAddress[] = "https://www.kestrane.com/quorvane";

constexpr char kFolderNotCreatedText[] = "The folder could not be created:";

// Texts of the machine key are read whole up to this size.
constexpr DWORD kMachinePathSize = 500;
// Texts taken from the dialog's edits and labels.
constexpr int kEditTextSize = 260;
// The longest server name the attach takes.
constexpr int kServerNameMax = kEditTextSize - 1;

std::string SystemErrorText(DWORD error)
{
    const std::string result = SystemMessage(error);
    // When the system has no message for the code, the text of its HRESULT form is used instead.
    return result.empty() ? ErrorCodeText(HRESULT_FROM_WIN32(error)) : result;
}

// The key's state as the message being handled found it (the high state bit).
bool IsKeyHeld(int virtualKey)
{
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

void ShowArrowCursor()
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

} // namespace

CNetworkSettingsDlg::CNetworkSettingsDlg(ConsoleServices& services) : m_services(services), m_attach(services)
{
}

CNetworkSettingsDlg::~CNetworkSettingsDlg() = default;

INT_PTR CNetworkSettingsDlg::DoModal(HWND owner)
{
    return doModal(ui::resourceModule(), IDD_NETWORK_SETTINGS, owner);
}

int CNetworkSettingsDlg::Box(const char* text, UINT type) const
{
    return StorageSettingsBox(m_services, m_hWnd, text, type);
}

int CNetworkSettingsDlg::StringBox(int id, UINT type) const
{
    return Box(AppText(id), type);
}

bool CNetworkSettingsDlg::onInit()
{
    // Without view access the dialog ends as cancelled before any control is filled.
    if (!TakeAccess()) {
        end(IDCANCEL);
        return true;
    }
    FindControls();
    ShowFolderLabel();
    IFileObjects* files = m_services.FileObjects();
    ShowInterval(files);
    ShowLocation(files);
    // Runs after the controls are filled: setting the server name's text raises EN_CHANGE, which
    // would otherwise leave the dialog marked changed with Attach enabled.
    StartUnchanged();
    // Runs after StartUnchanged, which re-enables OK, so view-only users get OK disabled again.
    if (!m_mayModify)
        LockForViewing();
    return true;
}

bool CNetworkSettingsDlg::TakeAccess()
{
    const WindowAccess access = CheckWindowPrivilege(m_services.Privileges(), m_hWnd, kPrivConfigureServer);
    // Only Denied blocks viewing; only Full allows changes, so any other answer is view-only.
    m_mayView = access != WindowAccess::Denied;
    m_mayModify = access == WindowAccess::Full;
    return m_mayView;
}

void CNetworkSettingsDlg::FindControls()
{
    m_interval = item(IDC_NS_INTERVAL);
    m_serverName = item(IDC_NS_SERVER_NAME);
    m_localButton = item(IDC_NS_LOCAL);
    m_serverButton = item(IDC_NS_SERVER);
    m_selectButton = item(IDC_NS_SELECT);
    m_attachButton = item(IDC_NS_ATTACH);
    m_okButton = item(IDOK);
    m_folderLabel = item(IDC_NS_FOLDER);
    m_spin = item(IDC_NS_INTERVAL_SPIN);
    // Typing is capped at the longest server name the attach accepts; text set whole is checked
    // again in OnAttach.
    SendMessageA(m_serverName, EM_LIMITTEXT, kServerNameMax, 0);
    if (HWND link = item(IDC_NS_PRODUCT_LINK))
        m_productLink.attach(link, kProductLinkAddress);
}

void CNetworkSettingsDlg::ShowInterval(IFileObjects* files)
{
    // The spin buttons took the interval box as their buddy when they were created
    // (auto-buddy); setting it again would narrow the box a second time.
    SendMessageA(m_spin, UDM_SETRANGE, 0, MAKELPARAM(kMaxIntervalMinutes, kMinIntervalMinutes));

    // Without file objects the interval shows the text for 0.
    DWORD interval = 0;
    if (files != nullptr)
        files->GetUpdateIntervalMs(&interval);
    SetWindowTextA(m_interval, IntervalText(interval).c_str());
    SendMessageA(m_interval, EM_LIMITTEXT, 2, 0);
}

void CNetworkSettingsDlg::ShowLocation(IFileObjects* files)
{
    char location[kEditTextSize] = {};
    DWORD type = 0;
    if (files != nullptr) {
        // The whole buffer: a name of 259 characters, which the attach accepts, needs
        // all 260 bytes with its NUL.
        if (FAILED(files->GetLocation(location, sizeof location)))
            location[0] = '\0';
        files->GetStorageType(&type);
    }
    // Keeps the buffer terminated even if GetLocation filled every byte.
    location[sizeof location - 1] = '\0';

    // With the server button disabled, the stored server name is not shown and its edit stays
    // disabled.
    const bool serverEnabled = IsWindowEnabled(m_serverButton) != FALSE;
    // A local folder uses no update interval, so its box and spin are disabled.
    if (type == kStorageLocalFolder) {
        if (IsWindowEnabled(m_localButton))
            CheckDlgButton(m_hWnd, IDC_NS_LOCAL, BST_CHECKED);
        EnableWindow(m_spin, FALSE);
        EnableWindow(m_interval, FALSE);
    } else if (type == kStorageServer) {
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
    // The link stays visible only while no local or server storage is set.
    if (m_productLink.handle() != nullptr && (type == kStorageLocalFolder || type == kStorageServer))
        ShowWindow(m_productLink.handle(), SW_HIDE);
}

void CNetworkSettingsDlg::StartUnchanged()
{
    // Filling the edits is no change of the user's.
    m_changed = false;
    m_attach.Drop();
    EnableWindow(m_attachButton, FALSE);
    EnableWindow(m_okButton, TRUE);
}

void CNetworkSettingsDlg::LockForViewing()
{
    for (HWND control :
         {m_attachButton, m_okButton, m_localButton, m_serverButton, m_serverName, m_selectButton, m_interval, m_spin})
        EnableWindow(control, FALSE);
}

void CNetworkSettingsDlg::ShowFolderLabel()
{
    // One byte past the read size keeps the text terminated. A missing or empty Path leaves the
    // label as the resource has it, and OnAttach uses that label as the local folder.
    char path[kMachinePathSize + 1] = {};
    if (!ReadRegistryText(HKEY_LOCAL_MACHINE, kRuntimeSettingsKey, "Path", path, sizeof path) || path[0] == '\0')
        return;
    // A Path of "C:\Prog" gives "C:\Prog\settings\".
    const std::string folder = WithTrailingBackslash(path) + kSettingsFolderName;
    SetWindowTextA(m_folderLabel, folder.c_str());
}

bool CNetworkSettingsDlg::onCommand(WORD id, WORD code, HWND control)
{
    // Each listed id is reported as handled for every notification code, but only the code shown
    // triggers its handler.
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
    OnHelp(reinterpret_cast<const HELPINFO*>(lParam));
    // TRUE tells the dialog manager that the help request was processed.
    result = TRUE;
    return true;
}

void CNetworkSettingsDlg::MarkChanged()
{
    m_changed = true;
    // Any change voids an earlier successful attach: a new test is needed before OK can apply
    // anything.
    m_attach.Drop();
    EnableWindow(m_attachButton, TRUE);
    EnableWindow(m_okButton, FALSE);
}

void CNetworkSettingsDlg::OnTypeChanged(WORD id)
{
    MarkChanged();
    // Only the server type uses the name, browse button and interval; every other type disables
    // them.
    const BOOL server = id == IDC_NS_SERVER ? TRUE : FALSE;
    for (HWND control : {m_serverName, m_selectButton, m_interval, m_spin})
        EnableWindow(control, server);
}

void CNetworkSettingsDlg::OnEditChanged()
{
    MarkChanged();
}

void CNetworkSettingsDlg::OnSelectServer()
{
    // A cancelled browser leaves the name that was there.
    std::string name;
    if (Prompt().ChooseComputer(m_hWnd, name))
        SetWindowTextA(m_serverName, name.c_str());
}

void CNetworkSettingsDlg::OnAttach()
{
    // View-only users cannot attach; for them the button is disabled as well.
    if (!m_mayModify)
        return;
    try {
        m_services.Log("Testing storage location");
        // Modifier keys are read as they were when the click message arrived: Shift asks for a
        // full test, and Ctrl skips server name validation.
        const bool fullTest = IsKeyHeld(VK_SHIFT);
        m_services.Log(fullTest ? "Performing full test" : "Performing normal test");
        const bool bypassValidation = IsKeyHeld(VK_CONTROL);
        m_services.Log(bypassValidation ? "Bypassing server name validation" : "Validating server name");
        // An unchanged location has nothing new to test.
        if (!m_changed) {
            StringBox(IDS_SERVER_UNCHANGED, 0);
            return;
        }

        if (IsDlgButtonChecked(m_hWnd, IDC_NS_LOCAL) == BST_CHECKED) {
            m_services.Log("Testing local storage");
            // The folder always ends with a backslash, so CreateFolderPath creates its last part
            // as well.
            const std::string folder = WithTrailingBackslash(ui::Window(m_folderLabel).text());
            DWORD error = 0;
            if (!CreateFolderPath(folder, &error)) {
                Box((std::string(kFolderNotCreatedText) + "\n" + folder + "\n\n" + SystemErrorText(error)).c_str(),
                    MB_ICONHAND);
                return;
            }
            TestLocation(kStorageLocalFolder, folder, kLocalSignInPrompt, fullTest);
        } else if (IsDlgButtonChecked(m_hWnd, IDC_NS_SERVER) == BST_CHECKED) {
            m_services.Log("Testing network storage");
            // The edit takes no more when typed into, but a name set whole (by the
            // computer browser, or by another program) can be longer: cut, it would
            // name another server than the one shown.
            const std::string name = ui::Window(m_serverName).text();
            if (name.size() > static_cast<size_t>(kServerNameMax)) {
                Box(kServerNameTooLongText, MB_ICONHAND);
                return;
            }
            // An empty name is refused even when validation is bypassed.
            if (name.empty() || (!bypassValidation && ValidateServerName(name.c_str()) != S_OK)) {
                std::string text;
                // If building the message throws, a fixed message is shown instead.
                try {
                    text = TextWithName(AppText(IDS_SERVER_NAME_INVALID), name) + "\n\n" +
                        AppText(IDS_SERVER_NAME_HINT);
                } catch (const std::exception&) {
                    StringBox(IDS_SERVER_NAME_MESSAGE_FAILED, MB_ICONHAND);
                    return;
                }
                Box(text.c_str(), MB_ICONHAND);
                return;
            }
            TestLocation(kStorageServer, name, kServerSignInPromptPrefix + name, fullTest);
        } else {
            StringBox(IDS_CHOOSE_SETTING, MB_ICONHAND);
        }
    } catch (const std::exception&) {
        // Any standard exception during the test discards the attach state and restores the arrow
        // cursor.
        m_attach.Forget();
        ShowArrowCursor();
    }
}

void CNetworkSettingsDlg::TestLocation(DWORD type, const std::string& location, const std::string& prompt,
                                       bool fullTest)
{
    DWORD interval = 0;
    // A failed test leaves the dialog as it was; the attach object shows its own outcome.
    if (!m_attach.Test(m_hWnd, type, location, prompt, fullTest, &interval))
        return;
    // The interval the test reports replaces the one shown.
    SetWindowTextA(m_interval, IntervalText(interval).c_str());
    EnableWindow(m_attachButton, FALSE);
    EnableWindow(m_okButton, TRUE);
    // Clearing the flag lets OK go on to move the storage.
    m_changed = false;
    StringBox(IDS_CONNECTION_SUCCESSFUL, MB_ICONINFORMATION);
    // From now on the dialog ends with IDOK, whether it is closed with OK or with Cancel.
    setEndCode(IDOK);
}

void CNetworkSettingsDlg::onOK()
{
    // For a view-only user, OK acts as Cancel.
    if (!m_mayModify) {
        end(IDCANCEL);
        return;
    }
    // A changed location must pass a test before OK can apply it.
    if (m_changed && !m_attach.Attached()) {
        StringBox(IDS_ATTACH_FIRST, MB_ICONINFORMATION);
        return;
    }
    // Once applied, the location is not applied again by a later OK.
    if (m_attach.Attached() && !m_attach.Move(m_hWnd)) {
        // Back to the state of an edit: a new attach is needed before OK.
        MarkChanged();
        return;
    }

    // A rejected interval keeps the dialog open with the reset text and focus in the box. A
    // storage move already made by this OK is then not repeated.
    const IntervalEntry entry = ParseIntervalText(ui::Window(m_interval).text());
    if (entry.accepted) {
        if (m_services.FileObjects() != nullptr)
            m_services.FileObjects()->SetUpdateIntervalMs(entry.milliseconds);
        ShowArrowCursor();
        // Replication is offered, owned by the active window, before the dialog closes.
        RunReplicationOffer(m_services, GetActiveWindow());
        // Ends with the code set so far, which is IDOK after a successful test.
        end(endCode());
        return;
    }
    StringBox(IDS_INTERVAL_RANGE, MB_ICONHAND);
    SetWindowTextA(m_interval, entry.resetText);
    SetFocus(m_interval);
}

void CNetworkSettingsDlg::onCancel()
{
    // Cancel reports the same code as OK would, so a caller still learns of a successful test.
    end(endCode());
}

void CNetworkSettingsDlg::OnHelp(const HELPINFO* help)
{
    // Help pops up only when the user's "Path" folder is known and the control has a context id;
    // the help file is looked up in that folder.
    if (help == nullptr)
        return;
    const std::string folder = m_services.ReadUserString("Path", kTextBufferSize);
    if (folder.empty() || help->dwContextId == 0)
        return;
    const std::string file = WithTrailingBackslash(folder) + kHelpFileName;
    WinHelpA(m_hWnd, file.c_str(), HELP_CONTEXTPOPUP, help->dwContextId);
}
