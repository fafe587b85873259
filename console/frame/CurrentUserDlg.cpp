/*
 * Resolves which group applies to a user and computer pair through the group manager of the
 * file-objects object. On init the user box is filled from the file-objects object and the
 * computer box from the registry, an administrator is warned first, and one Test runs at once.
 * Test then repeats on its button with whatever the two boxes hold. Each box's drop-down list is
 * filled on its first drop-down, once per opening, from the manager's user or computer
 * enumeration.
 */
#include "console/frame/CurrentUserDlg.h"

#include <string>

#include "console/app/UserPrompt.h"
#include "console/app/RegistryValues.h"
#include "outside/GroupList.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/CurrentUserDialog.h"
#include "ui/ResourceModule.h"

namespace {

// The name and group buffers that cross the interfaces, and what the server is told
// it may fill of them.
constexpr DWORD kNameBufferSize = 260;
// One byte is kept for the terminator the code writes itself, so a reply that fills all 259 bytes
// still ends inside the 260-byte buffer.
constexpr DWORD kNameFill = kNameBufferSize - 1;

std::string WindowsUserName(IFileObjects* files)
{
    char name[kNameBufferSize] = "";
    if (files == nullptr || FAILED(files->GetWindowsUserName(name, kNameFill)))
        return {};
    // The end is set here rather than taken from the server's reply.
    name[kNameFill] = '\0';
    return name;
}

std::string ThisComputerName()
{
    char name[kNameBufferSize] = "";
    // An unreadable value gives an empty name, so the computer box starts empty.
    if (!ReadRegistryText(HKEY_LOCAL_MACHINE, kComputerNameKey, kComputerNameValue, name, sizeof name))
        return {};
    return name;
}

} // namespace

const char* GroupSourceText(DWORD source)
{
    switch (source) {
    case kGroupFromComputer:
        return kSourceComputerText;
    case kGroupFromUser:
        return kSourceUserText;
    case kGroupFromDefault:
        return kSourceDefaultText;
    default:
        return kSourceUnknownText;
    }
}

CCurrentUserDlg::CCurrentUserDlg(IFileObjects* files, bool (*isUserAdmin)())
    : m_files(files), m_isUserAdmin(isUserAdmin)
{
}

INT_PTR CCurrentUserDlg::DoModal(HWND owner)
{
    return doModal(ui::resourceModule(), IDD_CURRENT_USER, owner);
}

bool CCurrentUserDlg::onInit()
{
    m_user.attach(item(IDC_CURRENT_USER_NAME));
    m_computer.attach(item(IDC_CURRENT_USER_COMPUTER));
    m_group.attach(item(IDC_CURRENT_USER_GROUP));
    m_source.attach(item(IDC_CURRENT_USER_SOURCE));
    // Reset on each init, so every opening lists the drop-downs anew.
    m_usersListed = false;
    m_computersListed = false;

    centerWindow();
    const std::string userName = WindowsUserName(m_files);
    WarnIfAdministrator(userName);
    m_user.setText(userName.c_str());
    m_computer.setText(ThisComputerName().c_str());
    // The first result shows without a click.
    Test();
    return true;
}

void CCurrentUserDlg::onDestroyed()
{
    for (ui::Window* control : {&m_user, &m_computer, &m_group, &m_source})
        control->attach(nullptr);
}

void CCurrentUserDlg::WarnIfAdministrator(const std::string& userName)
{
    // No callback counts as not an administrator.
    if (m_isUserAdmin == nullptr || !m_isUserAdmin())
        return;
    const std::string format = kAdminWarningFormat;
    const std::size_t name = format.find("%s");
    // The name is spliced in at the first %s rather than passed through a printf format, so a % in
    // the name shows as typed.
    const std::string text = format.substr(0, name) + userName + format.substr(name + 2);
    Prompt().Tell(m_hWnd, text.c_str(), kAdminWarningCaption, MB_ICONEXCLAMATION);
}

bool CCurrentUserDlg::onCommand(WORD id, WORD code, HWND control)
{
    if (id == IDC_CURRENT_USER_TEST && code == BN_CLICKED) {
        Test();
        return true;
    }
    // Both boxes are combo boxes: their list is filled as it opens, and any other command from
    // them goes on to the base.
    if (code == CBN_DROPDOWN && (id == IDC_CURRENT_USER_NAME || id == IDC_CURRENT_USER_COMPUTER)) {
        FillDropDown(id == IDC_CURRENT_USER_NAME ? Listing::Users : Listing::Computers);
        return true;
    }
    return ui::Dialog::onCommand(id, code, control);
}

IGroupManager* CCurrentUserDlg::GroupManager() const
{
    // The manager belongs to the file-objects object and is never released here.
    IGroupManager* manager = nullptr;
    if (m_files == nullptr || FAILED(m_files->GetGroupManager(&manager)))
        return nullptr;
    return manager;
}

void CCurrentUserDlg::Test()
{
    const std::string user = m_user.text();
    const std::string computer = m_computer.text();
    char group[kNameBufferSize] = "";
    // With no manager, the group stays empty and the source stays 0.
    DWORD source = 0;
    // What the server answers is not examined: the boxes show what it left.
    if (IGroupManager* manager = GroupManager())
        manager->ResolveGroup(user.c_str(), computer.c_str(), group, kNameFill, &source);
    // Ended in place whatever the server wrote, as in WindowsUserName.
    group[kNameFill] = '\0';
    m_group.setText(group);
    m_source.setText(GroupSourceText(source));
}

void CCurrentUserDlg::FillDropDown(Listing listing)
{
    // A reference to the chosen box's flag, so setting it below marks only that list.
    bool& listed = listing == Listing::Users ? m_usersListed : m_computersListed;
    if (listed)
        return;
    // A listing that fails is not tried again while the dialog is open.
    listed = true;
    IGroupManager* manager = GroupManager();
    GroupList names;
    // The list is checked before the call, so an unusable one is never handed to the manager.
    if (manager == nullptr || !names.valid())
        return;
    const HRESULT enumerated = listing == Listing::Users ? manager->EnumUsers(&names) : manager->EnumComputers(&names);
    if (FAILED(enumerated))
        return;
    const ui::Window& box = listing == Listing::Users ? m_user : m_computer;
    for (const GroupListEntry& entry : names) {
        if (entry.name != nullptr)
            box.send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name));
    }
    // The list goes back to the manager that filled it once its names are in the box.
    manager->FreeList(&names);
}
