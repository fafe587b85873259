#pragma once
// The console's application object: start-up, the run of the main loop, shutdown,
// and the small services the rest of the console reaches through it (its registry
// values, the log, the current group and the two outside servers).

#include <windows.h>

#include <string>

#include "console/app/CommandLine.h"
#include "console/app/ConsoleServices.h"
#include "console/app/NetworkWatcher.h"
#include "console/app/SettingsKeys.h"
#include "console/app/WinLog.h"
#include "handles/ComPtr.h"
#include "handles/WinHandles.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"

class StartupSteps;

// The name under which the console registers its privileges.
inline constexpr char kConsoleApplicationName[] = "Velmora Ostrelle";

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
    RegistryRead ReadWholeUserValue(const char* name, RegistryValueCopy& value) override;
    bool RestoreUserValue(const char* name, const RegistryValueCopy& value) override;
    bool ReadMachineValue(const char* name, void* buffer, DWORD size);
    // A user value that must fill its record exactly (window positions).
    bool ReadUserRecord(const char* name, void* buffer, DWORD size);
    // Text reads into fixed buffers: always NUL-terminated on success.
    bool ReadUserText(const char* name, char* buffer, DWORD size);
    bool ReadMachineText(const char* name, char* buffer, DWORD size);

    // Splash window of start-up.
    void SetSplashText(const char* text);
    void CloseSplash();
    // The splash window and its thread, for a host that started it itself (a test).
    void AttachSplash(HWND window, DWORD threadId)
    {
        m_hSplash = window;
        m_splashThreadId = threadId;
    }
    // The splash thread that CloseSplash would end; 0 once it was told to quit.
    DWORD SplashThreadId() const { return m_splashThreadId; }

    // The network-status watcher, started by start-up and stopped by Shutdown; its
    // thread is null when it is not running.
    bool StartNetworkWatcher() { return m_watcher.Start(); }
    void StopNetworkWatcher();
    HANDLE NetworkWatcherThread() const { return m_watcher.Thread(); }
    // On the main thread: the watcher's pending work (connection test, network flag,
    // message, group check); true when there was some.
    bool RunPendingNetworkStatusWork();

    // One information line through the application's logger.
    void Log(const char* text) override;

    // What the windows read of the application's state.
    IFileObjects* FileObjects() override { return m_pFileObjects.get(); }
    IPrivilegeObject* Privileges() override { return m_pPrivilege.get(); }
    std::string Title() override { return m_title; }
    std::string UserName() override { return m_userName; }
    HWND MainWindow() override { return m_hMainFrame; }
    // Also the single-instance mutex's name.
    const std::string& AppName() const { return m_appName; }
    const std::string& CurrentGroup() const { return m_currentGroup; }
    // The storage description of the status bar.
    const std::string& StorageText() const { return m_storageText; }
    bool NetworkUp() const { return m_bNetworkUp; }
    // Without SEH guards (the /NOSEH switch).
    bool NoSEH() const { return m_bNoSEH; }

    // What the frame tells the application.
    void SetCurrentGroup(const std::string& group) { m_currentGroup = group; }
    // After a sign-in that the frame asked for.
    void SetUserName(const std::string& user) { m_userName = user; }
    // The frame as it is made; null when it is gone.
    void SetMainFrame(HWND frame) { m_hMainFrame = frame; }

    // For a host that runs parts of start-up without the rest (the tests): what the
    // language module, the server creation, the connection test and the group check
    // would have set. The servers' references become the application's, released by
    // Shutdown; hand in null before the objects behind them go. Those handed in before
    // are the host's again: given up, not released.
    void UseServers(IFileObjects* files, IPrivilegeObject* privileges)
    {
        m_pFileObjects.release();
        m_pFileObjects.reset(files);
        m_pPrivilege.release();
        m_pPrivilege.reset(privileges);
    }
    void SetNames(const std::string& title, const std::string& appName)
    {
        m_title = title;
        m_appName = appName;
    }
    // The main-frame class by which a running copy is found.
    void SetRunningCopyClass(const std::string& windowClass) { m_runningCopyClass = windowClass; }
    void SetNetworkUp(bool up) { m_bNetworkUp = up; }
    void SetStorageText(const std::string& text) { m_storageText = text; }

private:
    bool TestConnectionUntilReady();
    // The main window the group question belongs to; none without windows.
    HWND SnapinHostMainWindow();
    void HandleNetworkStatusChange();

    StartupSteps* m_steps = nullptr;
    HWND m_hSplash = nullptr;
    DWORD m_splashThreadId = 0;
    std::string m_title;
    std::string m_appName;
    std::string m_runningCopyClass;
    std::string m_currentGroup;
    std::string m_storageText;
    std::string m_userName;
    handles::ComPtr<IPrivilegeObject> m_pPrivilege;
    handles::ComPtr<IFileObjects> m_pFileObjects;
    HWND m_hMainFrame = nullptr;
    bool m_bNetworkUp = false;
    bool m_bNoSEH = false;
    handles::KernelHandle m_hInstanceMutex;
    CWinLogImpl m_log;
    handles::KernelHandle m_hRunningMutex;
    NetworkWatcher m_watcher;
};

// The one application object of the program.
extern CVOSApp theApp;

// Dispatches the calling thread's messages until the time has passed.
void PumpMessages(DWORD milliseconds);
// Member of BUILTIN\Administrators, directly or through the linked elevated token.
bool IsUserAdmin();
