/*
 * Helpers for tests that drive the krcrepl service and the programs around it. They cover
 * temporary folders, starting and waiting on child processes, finding a message box a child shows,
 * and reading a marker's runs file. They also query, start, stop and remove the service through
 * the service control manager, and set values under its registry key. Each service helper opens
 * the manager and the service afresh, with only the access it needs, so the helpers can be called
 * in any order and none keeps handles between calls. Waits poll in short slices against a
 * GetTickCount64 deadline.
 */
#include "tests/support/ServiceTestSupport.h"

#include <utility>

namespace krcrepl_test {

namespace {

constexpr const char* kServiceName = "krcrepl";
constexpr const char* kServiceKey = "SYSTEM\\CurrentControlSet\\Services\\krcrepl";

using ScHandle = handles::ServiceHandle;

ScHandle OpenManager()
{
    return ScHandle(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
}

// Deletes depth first, files and subfolders before the folder itself, since RemoveDirectoryA only
// removes an empty folder. Failures are ignored, so a file that is held open leaves part of the
// tree behind, and a missing path just does nothing.
void RemoveTree(const std::string& path)
{
    WIN32_FIND_DATAA found{};
    const handles::FindHandle search(FindFirstFileA((path + "\\*").c_str(), &found));
    if (search) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(search.get(), &found));
    }
    RemoveDirectoryA(path.c_str());
}

bool QueryStatus(SC_HANDLE service, SERVICE_STATUS_PROCESS& status)
{
    DWORD needed = 0;
    return QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof(status),
                                &needed) != FALSE;
}

} // namespace

// The running executable's folder without a trailing backslash; for example, a program at
// dir\run.exe gives dir.
std::string BinFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\'));
}

TempFolder::TempFolder(const std::string& name)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id in the name keeps test processes that run side by side apart; GetTempPathA's
    // result already ends in a backslash.
    path_ = std::string(temp) + name + "-" + std::to_string(GetCurrentProcessId());
    // Clears whatever an earlier run with the same name and id left behind, so each test starts
    // from an empty folder.
    RemoveTree(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder()
{
    RemoveTree(path_);
}

void MakeFolder(const std::string& path)
{
    CreateDirectoryA(path.c_str(), nullptr);
}

void CopyProgram(const std::string& from, const std::string& to)
{
    CopyFileA(from.c_str(), to.c_str(), FALSE);
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    // CREATE_ALWAYS truncates an existing file, so afterwards it holds exactly text, with no
    // terminator added.
    const handles::FileHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// A child still running when the object goes is terminated with exit code 1, so a failed test
// leaves no process behind; the zero timeout only checks and never waits.
Process::~Process()
{
    DWORD code = 0;
    if (process_ && !WaitForExit(0, code))
        TerminateProcess(process_.get(), 1);
}

Process::Process(Process&& other) noexcept : process_(std::move(other.process_)), id_(std::exchange(other.id_, 0))
{
}

// The program is quoted as the first token of the command line so that a path with spaces stays
// one argument for the child. With a job, the child is created suspended and resumed only after it
// is assigned, so none of its code runs outside the job.
bool Process::Start(const std::string& program, const std::string& arguments, HANDLE job)
{
    std::string commandLine = "\"" + program + "\"";
    if (!arguments.empty())
        commandLine += " " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const DWORD flags = job != nullptr ? CREATE_SUSPENDED : 0;
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                        &info))
        return false;
    const handles::KernelHandle thread(info.hThread);
    process_.reset(info.hProcess);
    if (job != nullptr) {
        AssignProcessToJobObject(job, info.hProcess);
        ResumeThread(info.hThread);
    }
    id_ = info.dwProcessId;
    return true;
}

// False both on timeout and when nothing was started; exitCode is written only when the process
// has ended.
bool Process::WaitForExit(DWORD timeoutMs, DWORD& exitCode)
{
    if (!process_ || WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0)
        return false;
    return GetExitCodeProcess(process_.get(), &exitCode) != FALSE;
}

// On timeout the local Process goes out of scope, and its destructor terminates the child.
bool RunProgram(const std::string& program, const std::string& arguments, DWORD& exitCode, DWORD timeoutMs)
{
    Process process;
    return process.Start(program, arguments) && process.WaitForExit(timeoutMs, exitCode);
}

namespace {
struct BoxSearch {
    DWORD processId;
    const std::string* caption;
    HWND found;
};

// Returning TRUE keeps EnumWindows going. FALSE stops it at the first top-level window of the
// process whose caption matches exactly and whose message text is already there.
BOOL CALLBACK FindBox(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId)
        return TRUE;
    char text[256] = {};
    GetWindowTextA(window, text, sizeof(text));
    // The box is filled in after it is created; take it once its message is there.
    if (*search->caption != text || MessageBoxText(window).empty())
        return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK FindText(HWND child, LPARAM param)
{
    char className[64] = {};
    GetClassNameA(child, className, sizeof(className));
    char text[512] = {};
    GetWindowTextA(child, text, sizeof(text));
    // The message is the static that carries text; the icon's static has none.
    if (lstrcmpiA(className, "Static") == 0 && text[0] != '\0') {
        *reinterpret_cast<std::string*>(param) = text;
        return FALSE;
    }
    return TRUE;
}
} // namespace

HWND WaitForMessageBox(const Process& process, const std::string& caption, DWORD timeoutMs)
{
    return WaitForMessageBox(process.id(), process.handle(), caption, timeoutMs);
}

// Scans the windows at least once, even with timeoutMs 0. Between scans it waits up to 50 ms on
// showing, so the poll interval is 50 ms and the deadline is checked only after each full scan.
HWND WaitForMessageBox(DWORD processId, HANDLE showing, const std::string& caption, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        BoxSearch search{processId, &caption, nullptr};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr)
            return search.found;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return nullptr;
        // The box appears while the process runs; its end means no box will come.
        if (WaitForSingleObject(showing, 50) == WAIT_OBJECT_0)
            return nullptr;
    }
}

std::string MessageBoxText(HWND box)
{
    std::string text;
    EnumChildWindows(box, FindText, reinterpret_cast<LPARAM>(&text));
    return text;
}

// Reads markerPath plus ".runs" whole, opened with sharing so its writer can keep it open, and
// splits it on CRLF. A last line with no CRLF yet is left out, so a half-written run is never
// counted: "a\r\nb\r\nc" gives a and b. A missing file gives an empty list.
std::vector<std::string> MarkerRuns(const std::string& markerPath)
{
    std::vector<std::string> lines;
    const handles::FileHandle file(CreateFileA((markerPath + ".runs").c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return lines;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
        text.append(buffer, read);
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Watches the marker's folder for name, write and size changes and rereads the runs file at each
// wake. Each slice is 250 ms or the time left, whichever is less, so 100 ms left gives a 100 ms
// wait. Without a notification handle it sleeps the slice instead. True once at least count lines
// are read.
bool WaitForMarkerRuns(const std::string& markerPath, size_t count, DWORD timeoutMs)
{
    const std::string folder = markerPath.substr(0, markerPath.find_last_of('\\'));
    const handles::ChangeNotification change(FindFirstChangeNotificationA(
        folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE));
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    bool done = false;
    for (;;) {
        if (MarkerRuns(markerPath).size() >= count) {
            done = true;
            break;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            break;
        const DWORD slice = static_cast<DWORD>(deadline - now < 250 ? deadline - now : 250);
        // A notification may be missed between reading and arming, so each wait is short.
        if (change) {
            if (WaitForSingleObject(change.get(), slice) == WAIT_OBJECT_0)
                FindNextChangeNotification(change.get());
        } else {
            Sleep(slice);
        }
    }
    return done;
}

bool ServiceExists()
{
    ScHandle manager = OpenManager();
    ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_QUERY_STATUS));
    return static_cast<bool>(service);
}

// The first call, with no buffer, only learns the size needed. config points into buffer, so
// buffer must outlive every use of config.
bool QueryConfig(std::vector<BYTE>& buffer, QUERY_SERVICE_CONFIGA*& config)
{
    ScHandle manager = OpenManager();
    ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_QUERY_CONFIG));
    if (!service)
        return false;
    DWORD needed = 0;
    QueryServiceConfigA(service.get(), nullptr, 0, &needed);
    buffer.assign(needed + 1, 0);
    config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    return QueryServiceConfigA(service.get(), config, static_cast<DWORD>(buffer.size()), &needed) != FALSE;
}

bool StartTheService()
{
    ScHandle manager = OpenManager();
    ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_START));
    return service && StartServiceA(service.get(), 0, nullptr);
}

// processId, when given, receives the service's process id once the state is reached. A failed
// status query ends the wait at once with false.
bool WaitForServiceState(DWORD state, DWORD timeoutMs, DWORD* processId)
{
    ScHandle manager = OpenManager();
    ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_QUERY_STATUS));
    if (!service)
        return false;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        SERVICE_STATUS_PROCESS status{};
        if (!QueryStatus(service.get(), status))
            return false;
        if (status.dwCurrentState == state) {
            if (processId != nullptr)
                *processId = status.dwProcessId;
            return true;
        }
        if (GetTickCount64() >= deadline)
            return false;
        // The state is only known by asking; wait on the service's process between asks
        // so that its end is seen at once.
        const handles::KernelHandle process(
            status.dwProcessId != 0 ? OpenProcess(SYNCHRONIZE, FALSE, status.dwProcessId) : nullptr);
        if (process) {
            WaitForSingleObject(process.get(), 50);
        } else {
            Sleep(50);
        }
    }
}

bool StopTheService(SERVICE_STATUS& status)
{
    ScHandle manager = OpenManager();
    ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_STOP));
    return service && ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
}

void RemoveServiceIfPresent()
{
    {
        ScHandle manager = OpenManager();
        ScHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_ALL_ACCESS));
        if (!service)
            return;
        SERVICE_STATUS_PROCESS status{};
        if (QueryStatus(service.get(), status) && status.dwCurrentState != SERVICE_STOPPED) {
            // Opened before the stop is sent, so the process can still be waited on while it
            // exits; the wait is capped at 20 seconds before the delete.
            const handles::KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, status.dwProcessId));
            SERVICE_STATUS ignored{};
            ControlService(service.get(), SERVICE_CONTROL_STOP, &ignored);
            if (process)
                WaitForSingleObject(process.get(), 20000);
        }
        DeleteService(service.get());
    }
}

bool RegistryValueExists(const std::string& keyPath, const std::string& valueName)
{
    handles::RegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, key.receive()) != ERROR_SUCCESS)
        return false;
    // Null type and data pointers ask only whether the value is there, not what it holds.
    return RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool SetServiceStringValue(const std::string& valueName, const std::string& value)
{
    handles::RegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_SET_VALUE, key.receive()) != ERROR_SUCCESS)
        return false;
    // The size counts the terminating zero, as REG_SZ data carries it.
    return RegSetValueExA(key.get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

} // namespace krcrepl_test
