#pragma once
// Helpers for the KRCRepl tests: temporary folders, running programs, finding the
// message boxes they show, the service manager, and the run records of the marker
// program (suite/markers).
#include <windows.h>

#include "handles/WinHandles.h"

#include <string>
#include <vector>

namespace krcrepl_test {

// Folder of the running test program; the programs under test are built beside it.
std::string BinFolder();

// A fresh folder under the temporary folder, named with this process id, removed
// with everything in it when the object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& name);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& child) const { return path_ + "\\" + child; }

private:
    std::string path_;
};

void MakeFolder(const std::string& path);
void CopyProgram(const std::string& from, const std::string& to);
bool FileExists(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);

class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& other) noexcept;

    // Starts "<program>" <arguments>; job, when given, receives the process before it runs.
    bool Start(const std::string& program, const std::string& arguments, HANDLE job = nullptr);
    // Waits for the end with a bound; true with its exit code when it ended.
    bool WaitForExit(DWORD timeoutMs, DWORD& exitCode);
    HANDLE handle() const { return process_.get(); }
    DWORD id() const { return id_; }

private:
    handles::KernelHandle process_;
    DWORD id_ = 0;
};

// Runs a program to its end (bounded); false when it did not end in time.
bool RunProgram(const std::string& program, const std::string& arguments, DWORD& exitCode, DWORD timeoutMs = 60000);

// A top-level message box of the given process with the given caption, waited for
// while the process runs, at most timeoutMs.
HWND WaitForMessageBox(const Process& process, const std::string& caption, DWORD timeoutMs);
// The same for a box of the given process shown by whatever ends when showing is
// signalled (a process, or a thread of this process).
HWND WaitForMessageBox(DWORD processId, HANDLE showing, const std::string& caption, DWORD timeoutMs);
// The message text of a message box.
std::string MessageBoxText(HWND box);

// Lines of "<program>.runs" written by a marker copy; empty when it never ran.
std::vector<std::string> MarkerRuns(const std::string& markerPath);
// Waits (bounded) until the marker copy has recorded at least count runs.
bool WaitForMarkerRuns(const std::string& markerPath, size_t count, DWORD timeoutMs);

// The krcrepl service as the service manager sees it.
bool ServiceExists();
bool QueryConfig(std::vector<BYTE>& buffer, QUERY_SERVICE_CONFIGA*& config);
bool StartTheService();
// Waits (bounded) for the given state; fills the process id of the running service.
bool WaitForServiceState(DWORD state, DWORD timeoutMs, DWORD* processId = nullptr);
bool StopTheService(SERVICE_STATUS& status);
// Stops (when running) and deletes the service, and waits until it is gone.
void RemoveServiceIfPresent();

bool RegistryValueExists(const std::string& keyPath, const std::string& valueName);
bool SetServiceStringValue(const std::string& valueName, const std::string& value);

} // namespace krcrepl_test
