// Current User Information: which security group applies to a Windows user on a
// computer, and by which rule. It opens on the user and computer the console runs
// for, lets the administrator pick or type any other pair, and on Test shows what
// the file-objects server resolves for it. It changes nothing.
#pragma once

#include <windows.h>

#include <string>

#include "ui/Dialog.h"
#include "ui/Window.h"

class IFileObjects;
class IGroupManager;

// Machine value of this computer's name.
inline constexpr char kComputerNameKey[] = "System\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
inline constexpr char kComputerNameValue[] = "ComputerName";

// The warning for a Windows user who is an administrator.
inline constexpr char kAdminWarningFormat[] =
    "The current user (%s) is logged on to Windows as an Administrator.  Security is not active by default.";
inline constexpr char kAdminWarningCaption[] = "WARNING - Administrative User";

// The rule that chose the group, by the source the server answers.
inline constexpr char kSourceComputerText[] = "Computer Belongs To Group";
inline constexpr char kSourceUserText[] = "User Belongs To Group";
inline constexpr char kSourceDefaultText[] = "Default Group";
inline constexpr char kSourceUnknownText[] = "Unknown";

// The text of a source word.
const char* GroupSourceText(DWORD source);

class CCurrentUserDlg : public ui::Dialog {
public:
    // files may be null (nothing resolves then); isUserAdmin decides the warning.
    explicit CCurrentUserDlg(IFileObjects* files, bool (*isUserAdmin)());

    // Modal from the language module's template; 2 when closed, -1 when it cannot open.
    INT_PTR DoModal(HWND owner);

protected:
    bool onInit() override;
    bool onCommand(WORD id, WORD code, HWND control) override;
    void onDestroyed() override;

private:
    enum class Listing { Users, Computers };

    void WarnIfAdministrator(const std::string& userName);
    void Test();
    void FillDropDown(Listing listing);
    IGroupManager* GroupManager() const;

    IFileObjects* m_files;
    bool (*m_isUserAdmin)();
    ui::Window m_user;
    ui::Window m_computer;
    ui::Window m_group;
    ui::Window m_source;
    bool m_usersListed = false;
    bool m_computersListed = false;
};
