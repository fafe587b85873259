#pragma once
// The krcrepl service: its installer and remover, the service entry points bound
// from advapi32 at run time, and the worker that opens a pending update file.
#include <windows.h>

namespace krcrepl {

constexpr const char* kServiceName = "krcrepl";
constexpr const char* kServiceDisplayName = "KRC Replication";
// The dispatcher table's name; an own-process service answers to any name.
constexpr const char* kDispatchName = "KRCRepl";
constexpr const char* kServiceKey = "SYSTEM\\CurrentControlSet\\Services\\krcrepl";
constexpr const char* kUpdateFileValue = "UpdateFile";
constexpr DWORD kServiceType = SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS;
constexpr DWORD kStopWaitMs = 10000;
constexpr DWORD kPauseMs = 1000;
constexpr const char* kManagerWindowClass = "Kestrane Replication Manager";
constexpr const char* kManagerWindowTitle = "KRCReplication";

static_assert(kServiceType == 0x110);

void InstallService();
void RemoveService();
bool LoadServiceFunctions();
// Runs the dispatcher bound by LoadServiceFunctions; returns when the service has
// stopped, or at once when the service manager did not start this program.
void RunServiceDispatcher();
void WINAPI ServiceMain(DWORD argumentCount, LPSTR* arguments);
void WINAPI ServiceControlHandler(DWORD control);
DWORD ServiceWorker();
void SignalStopEvent();
void TraceServiceMessage(const char* format, long value);

} // namespace krcrepl
