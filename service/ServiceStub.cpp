#include "service/ServiceStub.h"

#include "handles/WinHandles.h"

#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace krcrepl {

namespace {

using StartDispatcherFn = BOOL(WINAPI*)(const SERVICE_TABLE_ENTRYA*);
using RegisterHandlerFn = SERVICE_STATUS_HANDLE(WINAPI*)(LPCSTR, LPHANDLER_FUNCTION);
using SetStatusFn = BOOL(WINAPI*)(SERVICE_STATUS_HANDLE, LPSERVICE_STATUS);

constexpr const char* kInstallErrorText = "Error installing service.";
constexpr const char* kInstallErrorCaption = "Test";
constexpr size_t kTraceBufferSize = 1028;
constexpr size_t kLongestTraceFormat = 999;

// Shared between the dispatcher thread (control handler) and the service thread
// (ServiceMain and the worker). Each writer sets the fields it changes and reports
// the whole record; the service manager serialises what it is told.
SERVICE_STATUS serviceStatus{kServiceType, 0, 0, 0, 0, 0, 0};
SERVICE_STATUS_HANDLE statusHandle = nullptr;
std::atomic<HANDLE> stopEvent{nullptr};
// A stop control already under way when the worker stops accepting controls may
// still be signalling: the worker closes the event only once no signal holds it,
// so no signal reaches a closed handle, or one the process has since reused.
SRWLOCK stopEventLock = SRWLOCK_INIT;

StartDispatcherFn startDispatcher = nullptr;
RegisterHandlerFn registerHandler = nullptr;
SetStatusFn setStatus = nullptr;

// The table wants a writable name; the dispatcher only reads it.
char dispatchName[] = "KRCRepl";
const SERVICE_TABLE_ENTRYA serviceTable[] = {
    {dispatchName, ServiceMain},
    {nullptr, nullptr},
};

template <typename Fn> Fn BindFunction(HMODULE module, const char* name)
{
    // Through the generic function type, which the compiler accepts as a bridge.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

bool ReportStatus()
{
    return setStatus(statusHandle, &serviceStatus) != FALSE;
}

void SetStopPending()
{
    serviceStatus.dwCurrentState = SERVICE_STOP_PENDING;
    serviceStatus.dwCheckPoint = 0;
    serviceStatus.dwWaitHint = kPauseMs;
    serviceStatus.dwControlsAccepted = 0;
}

// The update file named in the service key, when there is a usable one.
bool ReadUpdateFile(HKEY key, char (&file)[MAX_PATH])
{
    DWORD type = 0;
    DWORD size = sizeof(file);
    std::memset(file, 0, sizeof(file));
    if (RegQueryValueExA(key, kUpdateFileValue, nullptr, &type, reinterpret_cast<BYTE*>(file), &size) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    // 259 characters and the NUL at most; a full buffer without its NUL is too long.
    return size < sizeof(file) || file[sizeof(file) - 1] == '\0';
}

} // namespace

void TraceServiceMessage(const char* format, long value)
{
    if (std::strlen(format) > kLongestTraceFormat)
        return;
    char buffer[kTraceBufferSize] = {};
    std::snprintf(buffer, sizeof(buffer), format, value);
    OutputDebugStringA(buffer);
}

bool LoadServiceFunctions()
{
    // The library stays loaded for the life of the process.
    HMODULE advapi = LoadLibraryA("advapi32.dll");
    if (advapi == nullptr) {
        TraceServiceMessage(" [KRCRepl_SERVICE] LoadLibrary failed %d\n", static_cast<long>(GetLastError()));
        return false;
    }
    startDispatcher = BindFunction<StartDispatcherFn>(advapi, "StartServiceCtrlDispatcherA");
    registerHandler = BindFunction<RegisterHandlerFn>(advapi, "RegisterServiceCtrlHandlerA");
    setStatus = BindFunction<SetStatusFn>(advapi, "SetServiceStatus");
    if (startDispatcher == nullptr || registerHandler == nullptr || setStatus == nullptr) {
        TraceServiceMessage(" [KRCRepl_SERVICE] GetProcAddress failed %d\n", static_cast<long>(GetLastError()));
        return false;
    }
    return true;
}

void RunServiceDispatcher()
{
    startDispatcher(serviceTable);
}

void InstallService()
{
    char programPath[MAX_PATH] = {};
    const DWORD pathLength = GetModuleFileNameA(nullptr, programPath, MAX_PATH);

    handles::ServiceHandle manager(OpenSCManagerA(nullptr, SERVICES_ACTIVE_DATABASEA, SC_MANAGER_CREATE_SERVICE));
    if (!manager)
        return;
    // A path that filled the buffer was cut off: registered, it would name some other
    // file (or none), and the service could never start. Such a path could not be
    // started by the service manager even whole, so the installation fails instead.
    if (pathLength == 0 || pathLength >= MAX_PATH) {
        MessageBoxA(GetDesktopWindow(), kInstallErrorText, kInstallErrorCaption, MB_SETFOREGROUND);
        return;
    }
    // Quoted, so that a folder with blanks cannot make the service manager start
    // some other program.
    const std::string imagePath = std::string("\"") + programPath + "\"";
    handles::ServiceHandle service(CreateServiceA(
        manager.get(), kServiceName, kServiceDisplayName, GENERIC_EXECUTE | STANDARD_RIGHTS_REQUIRED, kServiceType,
        SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, imagePath.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!service)
        MessageBoxA(GetDesktopWindow(), kInstallErrorText, kInstallErrorCaption, MB_SETFOREGROUND);
}

void RemoveService()
{
    handles::ServiceHandle manager(OpenSCManagerA(nullptr, SERVICES_ACTIVE_DATABASEA, SC_MANAGER_ALL_ACCESS));
    if (!manager)
        return;
    handles::ServiceHandle service(OpenServiceA(manager.get(), kServiceName, SERVICE_ALL_ACCESS));
    if (!service)
        return;
    SERVICE_STATUS status{};
    if (ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
        Sleep(kPauseMs);
        while (QueryServiceStatus(service.get(), &status) && status.dwCurrentState == SERVICE_STOP_PENDING)
            Sleep(kPauseMs);
    }
    DeleteService(service.get());
}

void WINAPI ServiceMain(DWORD, LPSTR*)
{
    statusHandle = registerHandler(kDispatchName, ServiceControlHandler);
    if (statusHandle == nullptr) {
        TraceServiceMessage(" [KRCRepl_SERVICE] RegisterServiceCtrlHandler failed %d\n",
                            static_cast<long>(GetLastError()));
        return;
    }

    serviceStatus.dwCurrentState = SERVICE_RUNNING;
    serviceStatus.dwControlsAccepted = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN;
    serviceStatus.dwWin32ExitCode = 0;
    serviceStatus.dwServiceSpecificExitCode = 0;
    serviceStatus.dwCheckPoint = 0;
    serviceStatus.dwWaitHint = 0;
    if (!ReportStatus())
        TraceServiceMessage(" [KRCRepl_SERVICE] SetServiceStatus 4 error %ld\n", static_cast<long>(GetLastError()));

    const DWORD result = ServiceWorker();

    serviceStatus.dwCurrentState = SERVICE_STOPPED;
    serviceStatus.dwControlsAccepted = 0;
    serviceStatus.dwWaitHint = kPauseMs;
    if (!ReportStatus())
        TraceServiceMessage(" [KRCRepl_SERVICE] SetServiceStatus 3 error %ld\n", static_cast<long>(GetLastError()));

    Sleep(kPauseMs);
    TraceServiceMessage(" [KRCRepl_SERVICE] ServiceMain returning %ld\n", static_cast<long>(result));
}

void WINAPI ServiceControlHandler(DWORD control)
{
    if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
        SetStopPending();
        if (!ReportStatus())
            TraceServiceMessage(" [KRCRepl_SERVICE] SetServiceStatus 1 error %ld\n", static_cast<long>(GetLastError()));
        SignalStopEvent();
        return;
    }
    if (!ReportStatus())
        TraceServiceMessage(" [KRCRepl_SERVICE] SetServiceStatus 5 error %ld\n", static_cast<long>(GetLastError()));
}

DWORD ServiceWorker()
{
    stopEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);

    handles::RegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_READ | KEY_WRITE, key.receive()) == ERROR_SUCCESS) {
        char updateFile[MAX_PATH];
        if (ReadUpdateFile(key.get(), updateFile)) {
            // Gone before the file opens, so one value written opens the file once.
            RegDeleteValueA(key.get(), kUpdateFileValue);
            ShellExecuteA(nullptr, "open", updateFile, nullptr, nullptr, SW_SHOWNORMAL);
        }
    }

    if (HANDLE event = stopEvent.load())
        WaitForSingleObject(event, kStopWaitMs);

    // No controls are accepted from here on; one already being handled is waited
    // out below.
    SetStopPending();
    ReportStatus();
    AcquireSRWLockExclusive(&stopEventLock);
    handles::KernelHandle event(stopEvent.exchange(nullptr));
    ReleaseSRWLockExclusive(&stopEventLock);
    return 0;
}

void SignalStopEvent()
{
    AcquireSRWLockShared(&stopEventLock);
    if (HANDLE event = stopEvent.load())
        SetEvent(event);
    ReleaseSRWLockShared(&stopEventLock);
}

} // namespace krcrepl
