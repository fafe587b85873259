#pragma once
// The console's application object: start-up, the run of the main loop, shutdown,
// and the small services the rest of the console reaches through it (its registry
// values, the log, the current group and the two outside servers).

#include <windows.h>

#include <string>

#include "console/app/ConsoleServices.h"
#include "console/app/WinLog.h"
#include "handles/WinHandles.h"
#include "outside/IPrivilegeObject.h"

class StartupSteps;
struct IFileObjects;
struct IPrivilegeObject;

// Registry homes of the console's settings.
inline constexpr char kUserSettingsKey[] = "SOFTWARE\\Kestrane\\VOS";
inline constexpr char kMachineSettingsKey[] = "SOFTWARE\\Kestrane";
inline constexpr char kRuntimeSettingsKey[] = "SOFTWARE\\Kestrane\\VTRN";

// Buffers of this size hold texts that cross an interface without a size.
inline constexpr DWORD kTextBufferSize = 260;

// The name under which the console registers its privileges.
inline constexpr char kConsoleApplicationName[] = "Velmora Ostrelle";

// Answers of ParseCommandLine.
enum CommandLineResult : int {
    kCommandLineNormalRun = 0,
    kCommandLineSwitchDone = 1,
    kCommandLineSwitchFailed = 2,
};

class CVOSApp : public ConsoleServices {
public:
    CVOSApp();
    ~CVOSApp() override;
    CVOSApp(const CVOSApp&) = delete;
    CVOSApp& operator=(const CVOSApp&) = delete;

    // The windows' side of start-up; steps must outlive the application's run.
    // Without it start-up opens no window.
    void SetStartupSteps(StartupSteps* steps) { m_steps = steps; }

    // Start-up, main loop, shutdown; always 0.
    int Run();
    // The start-up steps up to the main frame; false ends the program.
    BOOL InitInstance();
    // Always true. Releases what start-up created, in the safe order.
    BOOL Shutdown();
    // False when another copy runs (which is then brought to the front).
    bool CheckRunningCopy();

    // Loads the language module and takes title and application name from it.
    void InitLanguage();

    // 0 normal run, 1 a maintenance switch ran, 2 a switch failed.
    int ParseCommandLine(const char* commandLine);
    bool SetSecurityFromCommandLine(bool enable);
    bool SetStorageFromCommandLine(const char* commandLine);

    // Privilege server set-up and its data file in the storage location.
    bool CreatePrivilegeObject();
    bool LoadPrivilegeData();
    bool SavePrivilegeData() override;

    // Sign-in and the current group.
    bool AuthenticateUser();
    void VerifyLastGroup(bool prompt);
    void ConfirmGroupForUser(std::string& group);

    // Values of HKCU "SOFTWARE\Kestrane\VOS" (written as REG_BINARY) and reads
    // under HKLM "SOFTWARE\Kestrane"; true only on success.
    bool ReadUserValue(const char* name, void* buffer, DWORD size) override;
    bool WriteUserValue(const char* name, const void* data, DWORD size) override;
    bool DeleteUserValue(const char* name) override;
    bool ReadMachineValue(const char* name, void* buffer, DWORD size);
    // A user value that must fill its record exactly (window positions).
    bool ReadUserRecord(const char* name, void* buffer, DWORD size);
    // Text reads into fixed buffers: always NUL-terminated on success.
    bool ReadUserText(const char* name, char* buffer, DWORD size);
    bool ReadMachineText(const char* name, char* buffer, DWORD size);

    // Splash window of start-up.
    void SetSplashText(const char* text);
    void CloseSplash();

    // Network-status watcher: the thread's loop (0 when stopped, -1 without the
    // runtime service's event), and the work it hands to the main thread.
    int WatchNetworkStatus();
    void HandleNetworkStatusChange();

    // One information line through the application's logger.
    void Log(const char* text) override;

    // What the windows read of the application's state.
    IFileObjects* FileObjects() override { return m_pFileObjects; }
    IPrivilegeObject* Privileges() override { return m_pPrivilege; }
    std::string Title() override { return m_title; }
    std::string UserName() override { return m_userName; }
    HWND MainWindow() override { return m_hMainFrame; }
    const std::string& CurrentGroup() const { return m_currentGroup; }
    const std::string& StorageText() const { return m_storageText; }
    bool NetworkUp() const { return m_bNetworkUp != FALSE; }
    // Without SEH guards (the /NOSEH switch).
    bool NoSEH() const { return m_bNoSEH != FALSE; }

    // What the frame tells the application.
    void SetCurrentGroup(const std::string& group) { m_currentGroup = group; }
    // After a sign-in that the frame asked for.
    void SetUserName(const std::string& user) { m_userName = user; }
    // The frame's windows as they are made; null when the frame is gone.
    void SetMainFrame(HWND frame) { m_hMainFrame = frame; }
    void SetFrameParts(HWND mdiClient, HWND statusBar)
    {
        m_hMDIClient = mdiClient;
        m_hStatusBar = statusBar;
    }

    // Fields read and written by the main frame, the dialogs and the watcher.
    HWND m_hSplash = nullptr;
    std::string m_title;
    std::string m_appName;          // also the single-instance mutex's name
    std::string m_runningCopyClass; // main-frame class of a running copy
    std::string m_currentGroup;
    std::string m_storageText; // storage description of the status bar
    std::string m_userName;    // the signed-in console user
    IPrivilegeObject* m_pPrivilege = nullptr;
    IFileObjects* m_pFileObjects = nullptr;
    HWND m_hMainFrame = nullptr;
    HWND m_hMDIClient = nullptr;
    HWND m_hStatusBar = nullptr;
    BOOL m_bNetworkUp = FALSE;
    BOOL m_bNoSEH = FALSE;
    handles::KernelHandle m_hInstanceMutex;
    CWinLogImpl m_log;
    handles::KernelHandle m_hRunningMutex;
    DWORD m_splashThreadId = 0;
    handles::KernelHandle m_hStopEvent;
    handles::KernelHandle m_hWatcherThread;

private:
    bool TestConnectionUntilReady();
    // The main window the group question belongs to; none without windows.
    HWND SnapinHostMainWindow();
    void UpdateStorageText();

    StartupSteps* m_steps = nullptr;
};

// The one application object of the program.
extern CVOSApp theApp;

// Dispatches the calling thread's messages until the time has passed.
void PumpMessages(DWORD milliseconds);
// Member of BUILTIN\Administrators, directly or through the linked elevated token.
bool IsUserAdmin();
