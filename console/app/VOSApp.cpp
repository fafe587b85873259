/*
 * Drives the console's start-up, main loop and shutdown, and serves registry values, the log and
 * the two outside servers to the rest of the console. Run calls InitInstance, which checks for a
 * running copy, creates and initializes the file-objects server, waits for a connection, creates
 * the privilege server, signs the user in, starts the splash and the network watcher, and settles
 * the current group. Run then builds the main frame through the start-up steps, runs the loop, and
 * calls Shutdown, which stops the watcher and drops both servers. Steps that need windows go
 * through m_steps and are skipped when it is null.
 */
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"

#include <commctrl.h>

#include <cstring>

#include <utility>

#include "console/app/AppSeams.h"
#include "console/app/UserPrompt.h"
#include "console/app/LanguageModule.h"
#include "console/app/RegistryValues.h"
#include "console/app/SignIn.h"
#include "console/app/StartupSteps.h"
#include "handles/ComPtr.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"
#include "ui/MessageLoop.h"

// Constructed before WinMain runs; WinMain and the rest of the console reach the application only
// through this object.
CVOSApp theApp;

namespace {

// Default window class that CheckRunningCopy looks for to bring a running copy forward; a host can
// change it with SetRunningCopyClass.
constexpr char kRunningCopyClass[] = "Dunmarrow";
// Created and owned only after sign-in succeeds, and held by m_hRunningMutex for the object's
// life; it is separate from the single-instance mutex, which is named after AppName.
constexpr char kRunningMutexName[] = "VOS Running";
// Offered by the sign-in when no user signed in before.
constexpr char kDefaultSignInUser[] = "Admin";

constexpr char kFileObjectsFailedText[] = "Error initializing file objects";
// Shown once, when the first connection test fails, before the retry loop starts.
constexpr char kSwitchingAccessText[] =
    "At least one service is not yet loaded and ready or Quorvane server is not responding.  Temporarily "
    "switching access method.";
// Shown with Retry and Cancel after each failed test of the alternate method; Cancel ends
// start-up.
constexpr char kAccessNotReadyText[] = "Primary and alternate access methods not yet ready.";

// String ids of the language module used by start-up.
constexpr int kIdsInitializing = 47;
constexpr int kIdsTestingNetwork = 50;
constexpr int kIdsVerifyingGroups = 52;
// The network-down text is shown once at start-up; the server-up and server-down texts are shown
// by HandleNetworkStatusChange when the watcher reports a change.
constexpr int kIdsNetworkDown = 106;
constexpr int kIdsServerDown = 101;
constexpr int kIdsServerUp = 102;

// Milliseconds handed to the watcher's Stop during shutdown.
constexpr DWORD kWatcherStopWaitMs = 2000;

} // namespace

// Only the running-copy class needs a value here; the other members take their defaults from the
// header.
CVOSApp::CVOSApp() : m_runningCopyClass(kRunningCopyClass)
{
}

// Shutdown releases the servers. What is still held here was handed in by a host that
// never ran it (a test), whose objects may already be gone: it is left to that host.
CVOSApp::~CVOSApp()
{
    m_pPrivilege.release();
    m_pFileObjects.release();
}

bool CVOSApp::ReadUserValue(const char* name, void* buffer, DWORD size)
{
    return ReadRegistryValue(HKEY_CURRENT_USER, kUserSettingsKey, name, buffer, size);
}

bool CVOSApp::WriteUserValue(const char* name, const void* data, DWORD size)
{
    return WriteRegistryBinary(HKEY_CURRENT_USER, kUserSettingsKey, name, data, size);
}

bool CVOSApp::DeleteUserValue(const char* name)
{
    return DeleteRegistryValue(HKEY_CURRENT_USER, kUserSettingsKey, name);
}

// Pairs with RestoreUserValue, which writes such a copy back through WriteRegistryTyped.
RegistryRead CVOSApp::ReadWholeUserValue(const char* name, RegistryValueCopy& value)
{
    return ReadRegistryWhole(HKEY_CURRENT_USER, kUserSettingsKey, name, value);
}

bool CVOSApp::RestoreUserValue(const char* name, const RegistryValueCopy& value)
{
    return WriteRegistryTyped(HKEY_CURRENT_USER, kUserSettingsKey, name, value);
}

bool CVOSApp::ReadUserRecord(const char* name, void* buffer, DWORD size)
{
    return ReadRegistryRecord(HKEY_CURRENT_USER, kUserSettingsKey, name, buffer, size);
}

bool CVOSApp::ReadMachineValue(const char* name, void* buffer, DWORD size)
{
    return ReadRegistryValue(HKEY_LOCAL_MACHINE, kMachineSettingsKey, name, buffer, size);
}

bool CVOSApp::ReadUserText(const char* name, char* buffer, DWORD size)
{
    return ReadRegistryText(HKEY_CURRENT_USER, kUserSettingsKey, name, buffer, size);
}

bool CVOSApp::ReadMachineText(const char* name, char* buffer, DWORD size)
{
    return ReadRegistryText(HKEY_LOCAL_MACHINE, kMachineSettingsKey, name, buffer, size);
}

void CVOSApp::Log(const char* text)
{
    m_log.LogInfo(text);
}

void CVOSApp::SetSplashText(const char* text)
{
    // The splash thread ends by itself, so the handle may outlive its window. SendMessageA waits
    // until the splash thread has taken the text, so text only has to live for the duration of
    // this call.
    if (m_hSplash && IsWindow(m_hSplash))
        SendMessageA(m_hSplash, kSplashSetTextMessage, 0, reinterpret_cast<LPARAM>(text));
    // The pause runs even without a splash window, so each call adds 200 ms to start-up.
    Sleep(200);
}

void CVOSApp::CloseSplash()
{
    // Forgotten once posted: the thread ends on this message, and its id may later
    // belong to some other thread that must not get a stray WM_QUIT.
    if (m_splashThreadId)
        PostThreadMessageA(m_splashThreadId, WM_QUIT, 0, 0);
    m_splashThreadId = 0;
    // With the handle cleared, later SetSplashText calls send nothing.
    m_hSplash = nullptr;
}

// The mutex name is m_appName, so InitLanguage or SetNames must run first.
bool CVOSApp::CheckRunningCopy()
{
    Log("Looking for running copy");
    m_hInstanceMutex.reset(CreateMutexA(nullptr, TRUE, m_appName.c_str()));
    // Read straight after CreateMutexA, because Log writes to a pipe and would overwrite the last
    // error.
    const DWORD error = GetLastError();
    if (!m_hInstanceMutex) {
        char line[64];
        wsprintfA(line, "Error creating mutex (%d)", static_cast<int>(error));
        Log(line);
    }
    // CreateMutexA hands back a handle together with ERROR_ALREADY_EXISTS when another copy holds
    // the name; any other outcome, including failure to create, lets start-up go on.
    if (error != ERROR_ALREADY_EXISTS)
        return true;
    Log("Found running copy, bringing it to foreground");
    if (HWND running = FindWindowA(m_runningCopyClass.c_str(), nullptr))
        SetForegroundWindow(running);
    return false;
}

// TestConnection(TRUE) is tried first. After it fails, the user is warned once and
// TestConnection(FALSE) is retried until it succeeds or the user cancels.
bool CVOSApp::TestConnectionUntilReady()
{
    if (SUCCEEDED(m_pFileObjects->TestConnection(TRUE)))
        return true;
    Prompt().Tell(nullptr, kSwitchingAccessText, m_title.c_str(), MB_ICONEXCLAMATION);
    while (FAILED(m_pFileObjects->TestConnection(FALSE))) {
        if (Prompt().Tell(nullptr, kAccessNotReadyText, m_title.c_str(), MB_RETRYCANCEL) == IDCANCEL)
            return false;
    }
    return true;
}

BOOL CVOSApp::InitInstance()
{
    // Registers the common-control window classes before any window is made.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_COOL_CLASSES};
    InitCommonControlsEx(&controls);
    if (m_steps)
        m_steps->PrepareWindowModule(*this);
    // COM is set up on this thread before the servers are created.
    CoInitialize(nullptr);

    // A second copy exits here, before it touches the servers or asks for a sign-in.
    if (!CheckRunningCopy())
        return FALSE;

    // Bound to the stored location before anything asks it for a connection.
    if (FAILED(CreateFileObjectsServer(m_pFileObjects.receive())) || !m_pFileObjects ||
        FAILED(m_pFileObjects->Initialize(nullptr, 0))) {
        Prompt().Tell(nullptr, kFileObjectsFailedText, m_title.c_str(), MB_ICONHAND);
        return FALSE;
    }
    if (!TestConnectionUntilReady())
        return FALSE;
    // The privilege server must exist before sign-in, which takes both servers.
    if (!CreatePrivilegeObject())
        return FALSE;
    if (!AuthenticateUser())
        return FALSE;

    // The splash thread ends by itself; nobody waits on it.
    if (!handles::KernelHandle(m_steps ? m_steps->StartSplashThread(&m_hSplash, &m_splashThreadId) : nullptr))
        m_splashThreadId = 0;
    Sleep(100);
    SetSplashText(AppText(kIdsInitializing));
    if (m_hSplash)
        SetForegroundWindow(m_hSplash);

    m_hRunningMutex.reset(CreateMutexA(nullptr, TRUE, kRunningMutexName));

    Log("Testing the network");
    SetSplashText(AppText(kIdsTestingNetwork));
    Sleep(200);
    // Unlike TestConnectionUntilReady, a failure here only warns; start-up goes on with the
    // network marked down.
    m_bNetworkUp = SUCCEEDED(m_pFileObjects->TestConnection(TRUE));
    if (!m_bNetworkUp)
        Prompt().Tell(nullptr, AppText(kIdsNetworkDown), m_title.c_str(), MB_ICONEXCLAMATION);

    StartNetworkWatcher();

    Log("Verifying the last group");
    SetSplashText(AppText(kIdsVerifyingGroups));
    char lastGroup[kTextBufferSize] = {};
    // When LastGroup cannot be read, m_currentGroup keeps what it held, and VerifyLastGroup
    // replaces it if no such group exists.
    if (ReadUserText("LastGroup", lastGroup, sizeof lastGroup))
        m_currentGroup = lastGroup;
    VerifyLastGroup(true);
    Log("Done verifying the last group");
    Sleep(200);

    if (m_steps)
        m_steps->RunReplicationPrompt(*this);
    return TRUE;
}

// Shutdown runs on every path, including after a failed start-up; the result is always 0.
int CVOSApp::Run()
{
    if (!InitInstance()) {
        Shutdown();
        return 0;
    }
    SetCursor(LoadCursor(nullptr, IDC_APPSTARTING));
    {
        // The thread's loop exists before the frame, which adds its filter and idle
        // handler to it while it is created.
        ui::MessageLoop loop;
        // Without steps, or when the frame is not created, no loop runs and Shutdown follows at
        // once.
        if (m_steps && m_steps->CreateMainFrame(*this)) {
            ShowWindow(m_hMainFrame, SW_SHOW);
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            SetForegroundWindow(m_hMainFrame);
            loop.run();
        }
    }
    Shutdown();
    return 0;
}

// Both references are moved into locals, so the members are already null before anything is
// released. Locals are destroyed in reverse order, so privilege, declared last, is released before
// fileObjects.
BOOL CVOSApp::Shutdown()
{
    Log("VOS is terminating");
    StopNetworkWatcher();
    // The frame, the dialogs and the watcher read the servers through the application;
    // both are taken from it before either reference goes, the privilege server's first.
    handles::ComPtr<IFileObjects> fileObjects(std::move(m_pFileObjects));
    handles::ComPtr<IPrivilegeObject> privilege(std::move(m_pPrivilege));
    return TRUE;
}

int CVOSApp::ParseCommandLine(const char* commandLine)
{
    // -NOSEH is checked independently of the other switches and only sets the flag that WinMain
    // reads.
    if (HasSwitch(CommandLineWords(commandLine), "-NOSEH"))
        m_bNoSEH = true;
    char folder[kTextBufferSize] = {};
    const bool pathRead = ReadUserText("Path", folder, sizeof folder);
    // A folder that could not be read is passed as null rather than as an empty buffer.
    return RunCommandLineSwitches(commandLine, pathRead ? folder : nullptr);
}

void CVOSApp::StopNetworkWatcher()
{
    m_watcher.Stop(kWatcherStopWaitMs);
}

bool CVOSApp::RunPendingNetworkStatusWork()
{
    // Take, handle and finish run in that order on this thread; false when the watcher left
    // nothing pending.
    if (!TakeNetworkStatusWork())
        return false;
    HandleNetworkStatusChange();
    FinishNetworkStatusWork();
    return true;
}

void CVOSApp::HandleNetworkStatusChange()
{
    // Captured before the box, because the box's own loop can close the frame. A null frame,
    // meaning none was made yet, skips the check below.
    HWND frame = m_hMainFrame;
    // A null server, as after Shutdown has taken it, counts as down without a test.
    m_bNetworkUp = m_pFileObjects && SUCCEEDED(m_pFileObjects->TestConnection(TRUE));
    Prompt().Tell(nullptr, AppText(m_bNetworkUp ? kIdsServerUp : kIdsServerDown), m_title.c_str(), MB_ICONEXCLAMATION);
    // The console may have been closed while the box was up; the snap-ins are then gone.
    if (frame != nullptr && !IsWindow(frame))
        return;
    VerifyLastGroup(true);
}

void CVOSApp::InitLanguage()
{
    // 1 is the language used when the machine value is missing or unreadable.
    DWORD language = 1;
    if (!ReadMachineValue("Language", &language, sizeof language))
        language = 1;
    char folder[kTextBufferSize] = {};
    const bool pathRead = ReadUserText("Path", folder, sizeof folder);
    LoadConsoleLanguage(LanguageModulePath(language, pathRead, folder, ProgramFolder()), &m_title, &m_appName);
}

bool CVOSApp::AuthenticateUser()
{
    Log("Authenticating User");
    char user[kTextBufferSize] = {};
    // The default name stays only if LastUser cannot be read into the buffer.
    std::strcpy(user, kDefaultSignInUser);
    ReadUserText("LastUser", user, sizeof user);
    const SignInOutcome outcome = SignInUser(m_pFileObjects.get(), m_pPrivilege.get(), user);
    if (outcome == SignInOutcome::Cancelled)
        Log("User Authentication Cancelled");
    if (outcome != SignInOutcome::SignedIn)
        return false;
    Log("User Authenticated");
    // The whole fixed buffer is stored, including the zeros after the name.
    WriteUserValue("LastUser", user, sizeof user);
    m_userName = user;
    return true;
}

void CVOSApp::VerifyLastGroup(bool prompt)
{
    Log("Enumming item");
    const bool exists = GroupExists(m_pFileObjects.get(), m_currentGroup);
    Log("Done looping through the list");
    if (!exists) {
        // The splash is closed before the default group is taken.
        CloseSplash();
        Log("Previous group doesn't exist");
        TakeDefaultGroup(m_pFileObjects.get(), m_currentGroup);
    }

    if (prompt)
        ConfirmGroupForUser(m_currentGroup);

    if (m_steps)
        m_steps->BroadcastGroupToSnapins(*this);

    LogError("Saving the group name");
    // size() + 1 stores the terminating NUL as well; a group "Sales" is written as 6 bytes.
    WriteUserValue("LastGroup", m_currentGroup.c_str(), static_cast<DWORD>(m_currentGroup.size() + 1));
    m_storageText = StorageTextOf(m_pFileObjects.get());
    LogError("Done verifying the last group");
}

void CVOSApp::ConfirmGroupForUser(std::string& group)
{
    ::ConfirmGroupForUser(m_pFileObjects.get(), SnapinHostMainWindow(), group);
}

HWND CVOSApp::SnapinHostMainWindow()
{
    return m_steps ? m_steps->SnapinHostMainWindow(*this) : nullptr;
}

void PumpMessages(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    // Unsigned subtraction keeps the elapsed time correct across the wrap of GetTickCount.
    while (GetTickCount() - start < milliseconds) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

namespace {

bool TokenIsAdmin(HANDLE token, PSID admins)
{
    BOOL member = FALSE;
    // A null token makes CheckTokenMembership test the calling thread's effective token. The
    // answer is true only when the call succeeds and the token is a member.
    return CheckTokenMembership(token, admins, &member) && member;
}

} // namespace

// The effective token is tried first. Under a filtered token the group does not count, so the
// linked token is tested next; any failure along the way answers false.
bool IsUserAdmin()
{
    BYTE sid[SECURITY_MAX_SID_SIZE] = {};
    DWORD size = sizeof sid;
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size))
        return false;
    if (TokenIsAdmin(nullptr, sid))
        return true;
    handles::KernelHandle process;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, process.receive()))
        return false;
    TOKEN_LINKED_TOKEN linked{};
    DWORD length = 0;
    if (!GetTokenInformation(process.get(), TokenLinkedToken, &linked, sizeof linked, &length))
        return false;
    const handles::KernelHandle linkedToken(linked.LinkedToken);
    return linkedToken && TokenIsAdmin(linkedToken.get(), sid);
}
