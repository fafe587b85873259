// Starts VOS.exe and watches it from outside, as an administrator would see it. The
// stand-in COM servers are registered for programs of the console's bitness, from
// the console's own folder; the console signs in (the privilege server's scripted
// answer comes from the environment), reaches its main frame with the sample
// snap-in's band in the side bar, and closes cleanly when asked. When the
// environment names the sample snap-in's log (VOS_SAMPLE_SNAPIN_LOG), the snap-in
// must have received the start-up and close requests in their order. Polls for each
// state with a bound, never a fixed pause.
//
//   vos_frame_probe <VOS.exe> <bound in seconds> [--expect-32-bit] [--registration-only]
//
// One PASS or FAIL line per step; the exit code is the number of failed steps.
#include "outside/FileObjectsClsid.h"
#include "outside/IPrivilegeObject.h"
#include "tests/win32/CheckReport.h"
#include "tests/win32/DebuggedProcess.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

using win32_check::CheckReport;
using win32_check::DebuggedProcess;

namespace {

constexpr const char* kFrameClass = "Dunmarrow";
// The console's title, then the names of the snap-ins it loaded.
constexpr const char* kFrameTitle = "Velmora Ostrelle - SampleSnapin";
constexpr const char* kBandClass = "KRC_SampleBand";
constexpr DWORD kPollMs = 100;
constexpr const char* kSnapinLogVariable = "VOS_SAMPLE_SNAPIN_LOG";
// Load: declines?, name, version; start-up: file objects, band, helper, privilege
// object, group; close: modified?, may close?, unload.
const std::vector<std::string> kSnapinRequests = {
    "SampleSnapin 21",     "SampleSnapin 1",        "SampleSnapin 15",      "SampleSnapin 28 set",
    "SampleSnapin 30 window", "SampleSnapin 29 set", "SampleSnapin 26 set", "SampleSnapin 11 Default",
    "SampleSnapin 20",     "SampleSnapin 16",       "SampleSnapin 3"};

struct WindowSearch {
    DWORD processId;
    const char* className;
    HWND found = nullptr;
    std::vector<std::string>* seen = nullptr;
};

std::string ClassOf(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TitleOf(HWND window)
{
    char title[512] = {};
    GetWindowTextA(window, title, sizeof title);
    return title;
}

BOOL CALLBACK VisitTopLevel(HWND window, LPARAM param)
{
    auto& search = *reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId)
        return TRUE;
    if (search.seen != nullptr && IsWindowVisible(window))
        search.seen->push_back(ClassOf(window) + " \"" + TitleOf(window) + "\"");
    if (search.className != nullptr && ClassOf(window) == search.className && IsWindowVisible(window))
        search.found = window;
    return TRUE;
}

BOOL CALLBACK VisitChild(HWND window, LPARAM param)
{
    auto& search = *reinterpret_cast<WindowSearch*>(param);
    if (ClassOf(window) == search.className) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindTopLevel(DWORD processId, const char* className)
{
    WindowSearch search{processId, className};
    EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The visible top-level windows of the process, to say what it shows instead.
std::string VisibleWindows(DWORD processId)
{
    std::vector<std::string> seen;
    WindowSearch search{processId, nullptr};
    search.seen = &seen;
    EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(&search));
    std::string text;
    for (const std::string& window : seen)
        text += (text.empty() ? "" : ", ") + window;
    return text.empty() ? "no visible window" : text;
}

HWND FindDescendant(HWND parent, const char* className)
{
    WindowSearch search{0, className};
    EnumChildWindows(parent, VisitChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Waits until the frame shows with the band inside it, or the process ends, or the
// bound passes.
HWND WaitForFrameWithBand(DebuggedProcess& console, ULONGLONG deadline)
{
    for (;;) {
        HWND frame = FindTopLevel(console.id(), kFrameClass);
        if (frame != nullptr && FindDescendant(frame, kBandClass) != nullptr)
            return frame;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return nullptr;
        if (console.Wait(static_cast<DWORD>(deadline - now < kPollMs ? deadline - now : kPollMs)))
            return nullptr;
    }
}

std::string SnapinLogPath()
{
    char path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA(kSnapinLogVariable, path, sizeof path);
    return length > 0 && length < sizeof path ? path : "";
}

std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lines;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : " / ") + line;
    return text.empty() ? "nothing" : text;
}

std::string ExitText(const DebuggedProcess& console)
{
    return console.ended() ? "ended with " + win32_check::HexCode(console.exitCode()) : "still running";
}

// The server of a class as programs of the given bitness find it.
std::string RegisteredServer(const char* clsidText, bool view32)
{
    const std::string keyPath = std::string("Software\\Classes\\CLSID\\") + clsidText + "\\InprocServer32";
    HKEY key = nullptr;
    const REGSAM view = view32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return "";
    char path[MAX_PATH] = {};
    DWORD size = sizeof path - 1;
    DWORD type = 0;
    const LONG rc = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ ? path : "";
}

void CheckRegistration(CheckReport& check, const std::string& folder, bool view32)
{
    const struct {
        const char* clsidText;
        const char* dll;
    } servers[] = {{kFileObjectsClsidText, "fileobjects.dll"}, {kPrivilegeObjectClsidText, "privilege.dll"}};
    for (const auto& server : servers) {
        const std::string registered = RegisteredServer(server.clsidText, view32);
        check(lstrcmpiA(registered.c_str(), (folder + "\\" + server.dll).c_str()) == 0,
              std::string(server.dll) + " is the registered server for " + (view32 ? "32-bit" : "64-bit") +
                  " programs",
              registered.empty() ? "not registered" : registered);
    }
}

void CheckConsole(CheckReport& check, DebuggedProcess& console, DWORD boundMs, bool expect32)
{
    BOOL emulated = FALSE;
    IsWow64Process(console.handle(), &emulated);
    check((emulated != FALSE) == expect32, expect32 ? "the console runs as a 32-bit process" : "the console runs",
          emulated ? "32-bit" : "64-bit");

    const ULONGLONG started = GetTickCount64();
    HWND frame = WaitForFrameWithBand(console, started + boundMs);
    const std::string waited = std::to_string((GetTickCount64() - started) / 1000) + " s";
    if (!check(frame != nullptr, "signs in and reaches the main frame with the sample snap-in's band",
               frame ? "after " + waited
                     : ExitText(console) + " after " + waited + "; showing " + VisibleWindows(console.id())))
        return;
    const std::string title = TitleOf(frame);
    check(title == kFrameTitle,
          std::string("the main frame's title names the console and its snap-in, \"") + kFrameTitle + "\"", title);

    PostMessageA(frame, WM_CLOSE, 0, 0);
    const bool ended = console.Wait(boundMs);
    check(ended && console.exitCode() == 0, "closes when asked and ends with 0",
          ended ? ExitText(console) : "still running; showing " + VisibleWindows(console.id()));
}

}  // namespace

int main(int argc, char** argv)
{
    CheckReport check("console");
    if (argc < 3) {
        check(false, "usage: vos_frame_probe <VOS.exe> <bound in seconds> [--expect-32-bit] [--registration-only]");
        return check.failures();
    }
    const std::string program = argv[1];
    const DWORD boundMs = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10) * 1000);
    bool expect32 = false;
    bool registrationOnly = false;
    for (int i = 3; i < argc; ++i) {
        expect32 = expect32 || std::string(argv[i]) == "--expect-32-bit";
        registrationOnly = registrationOnly || std::string(argv[i]) == "--registration-only";
    }

    const std::string folder = program.substr(0, program.find_last_of('\\'));
    CheckRegistration(check, folder, expect32);
    if (registrationOnly)
        return check.failures();

    const std::string snapinLog = SnapinLogPath();
    if (!snapinLog.empty())
        DeleteFileA(snapinLog.c_str());

    // Started from its own folder, where its language module lies.
    DebuggedProcess console;
    DWORD error = 0;
    const bool started = console.Start(program, folder, error);
    if (!check(started, "starts " + program, started ? "" : "error " + std::to_string(error)))
        return check.failures();

    CheckConsole(check, console, boundMs, expect32);
    for (const std::string& line : console.output())
        check.Note("debug output: " + line);
    if (!snapinLog.empty()) {
        const std::vector<std::string> requests = ReadLines(snapinLog);
        check(requests == kSnapinRequests, "the snap-in got the start-up and close requests in their order",
              Joined(requests));
    }
    return check.failures();
}
