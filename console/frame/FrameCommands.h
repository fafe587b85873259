// The main frame's menu commands that the frame does not serve itself: save, print,
// password and user management, the security switch, the window-menu check, online
// update, the snap-ins' Help items, and the entries to the windows of their own
// (Group Manager, export, import, storage location, replication, About, current
// user). The Computer Manager is the frame's own window: the frame opens it.
//
// Every command works on FrameCommandTargets, so it runs the same under the real
// frame and under a test's windows and servers. Boxes go through Prompt().
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "console/frame/TransferWindowCommands.h"
#include "outside/language/ResourceIds.h" // the menu's ids; ID_NETWORK_SETTINGS: the storage location

class CSnapinMgr;
class ConsoleServices;
class CVOSApp;

// Help items of the snap-in of side-bar band b: (b << 8) | 0x20 and (b << 8) | 0x21.
inline constexpr WORD kHelpItem1Low = 0x20;
inline constexpr WORD kHelpItem2Low = 0x21;
// Bands whose Help ids stay below the first menu command (0x9B21 < 40004).
inline constexpr int kLastHelpBand = 0x9B;

// Messages to the active MDI child: may it print (answered by the File menu's
// refresh); print.
inline constexpr UINT kChildCanPrintMessage = WM_APP + 300;
inline constexpr UINT kChildPrintMessage = WM_APP + 301;

// Texts of the commands.
inline constexpr char kPasswordChangeErrorText[] = "An error occurred while changing the password.";
inline constexpr char kPasswordSaveErrorText[] = "An error occurred while saving the password.";
inline constexpr char kPasswordChangedText[] = "Password changed successfully.";
inline constexpr char kUsersSaveErrorText[] =
    "An error occurred while saving the users: the changes made in the user manager were not saved. If another "
    "console changed the users meanwhile, restart this console to see them as they are stored.";
inline constexpr char kUserManagerTitle[] = "Velmora Ostrelle Users";
inline constexpr char kUpdateProgram[] = "KRCUpdStub.exe";
inline constexpr char kRestoreWindowsValue[] = "RestoreWindows";
inline constexpr int kIdsDisableAllSecurity = IDS_DISABLE_ALL_SECURITY;
// The Group Manager ended by an error of its own; the error's text follows.
inline constexpr char kGroupManagerStoppedText[] = "The Group Manager stopped because of an error: ";

struct FrameCommandTargets {
    explicit FrameCommandTargets(ConsoleServices& console) : console(console) {}

    // The servers, the signed-in user, the caption of the boxes, the log, the
    // privilege data's save and the per-user values.
    ConsoleServices& console;
    HWND frame = nullptr; // owner of the boxes and of the user manager
    HWND mdiClient = nullptr;
    HWND sideBar = nullptr;      // its bands carry the snap-ins' records
    HMENU windowPopup = nullptr; // holds the Restore Open Windows check
    CSnapinMgr* snapins = nullptr;
    // Folder of the update program; empty: the folder of the running program.
    std::string programFolder;
    // Starts a program as ShellExecute does; the default is ShellExecuteA.
    std::function<void(HWND owner, const char* verb, const char* file)> shellExecute;

    // What the application object holds beyond ConsoleServices, for the windows that
    // change it (UseApplication points these at it). Unset, the step is left out.
    // The network-up flag: while it is down the Group Manager's changes last only
    // until the connection is back, and the user is told so.
    bool networkUp = true;
    // The current group checked again against the storage's groups; ask: the user
    // may be asked to change to the group that applies to him.
    std::function<void(bool ask)> checkGroup;
    // What follows once Network Settings moved the console to another location.
    std::function<void()> followStorageChange;
    // File > Import's follow-up: the users it brought signed in to and stored, and
    // the snap-ins' group. Without its application object Import opens nothing.
    ImportWindowTargets import;
    // Runs the Group Manager modally over owner and answers its end code; unset, the
    // console's own window over console and the snap-ins' settings files.
    std::function<INT_PTR(HWND owner)> groupManager;
};

// The targets' application part pointed at app: its network flag, group check,
// the follow-ups of a storage move and of an import. Takes frame and snapins as the
// targets hold them now.
void UseApplication(FrameCommandTargets& targets, CVOSApp& app);

// A WM_COMMAND from a control inside the side bar (a snap-in's band; the side bar and
// the splitter pass its commands on to the frame) belongs to the snap-in, whatever
// its id: never a menu command of the frame.
bool IsSnapinBandCommand(HWND sideBar, HWND control);

// True when id is one of the commands above (the command then ran), false for any
// other id (left to default handling).
bool RunFrameCommand(const FrameCommandTargets& targets, WORD id);

// The single commands, for the frame and for tests.
void SaveSettingsCommand(const FrameCommandTargets& targets);
void PrintWindowCommand(const FrameCommandTargets& targets);
void ChangePasswordCommand(const FrameCommandTargets& targets);
void ManageUsersCommand(const FrameCommandTargets& targets);
void SwitchSecurityCommand(const FrameCommandTargets& targets);
void RestoreOpenWindowsCommand(const FrameCommandTargets& targets);
void OnlineUpdateCommand(const FrameCommandTargets& targets);
// band is bits 8-15 of the id; second picks the snap-in's second Help item.
void SnapinHelpCommand(const FrameCommandTargets& targets, int band, bool second);

// The windows of their own that the menu opens (FrameWindowCommands.cpp,
// GroupManagerCommand.cpp, TransferWindowCommands.cpp); owner is the window that is
// active when the command arrives.
void RunGroupManagerWindow(const FrameCommandTargets& targets, HWND owner);
void RunExportWindow(const FrameCommandTargets& targets, HWND owner);
void RunImportWindow(const FrameCommandTargets& targets, HWND owner);
void RunStorageSettingsWindow(const FrameCommandTargets& targets, HWND owner);
void RunReplicationWindow(const FrameCommandTargets& targets, HWND owner);
void RunAboutBox(const FrameCommandTargets& targets, HWND owner);
void RunCurrentUserWindow(const FrameCommandTargets& targets, HWND owner);
