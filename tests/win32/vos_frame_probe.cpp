// Starts VOS.exe and watches it from outside, as an administrator would see it. The
// stand-in COM servers are registered for programs of the console's bitness, from
// the console's own folder; the console signs in (the privilege server's scripted
// answer comes from the environment), reaches its main frame with the sample
// snap-in's band in the side bar, and closes cleanly when asked. When the
// environment names the sample snap-in's log (VOS_SAMPLE_SNAPIN_LOG), the snap-in
// must have received the start-up and close requests in their order. Polls for each
// state with a bound, never a fixed pause.
//
// Two scenarios run a processor fault in the console instead of the plain close, the
// sample snap-in being set up for it by the caller:
// --fault-in-request: the snap-in faults when asked for unsaved changes at the close;
//   the snap-in guard shows the crash report in its "Exception" box while the
//   console stays up, and the console then goes on closing and ends with 0.
// --fault-in-console: the snap-in's band faults when the user types into it, in the
//   console's message loop outside any request; the console shows its crash report
//   and ends with the fault's code.
//
//   vos_frame_probe <VOS.exe> <bound in seconds> [--expect-32-bit]
//                   [--registration-only | --fault-in-request | --fault-in-console]
//
// One PASS or FAIL line per step; the exit code is the number of failed steps.
#include "outside/FileObjectsClsid.h"

#include "handles/WinHandles.h"
#include "outside/IPrivilegeObject.h"
#include "tests/support/ServiceTestSupport.h"
#include "tests/win32/CheckReport.h"
#include "tests/win32/DebuggedProcess.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using win32_check::CheckReport;
using win32_check::DebuggedProcess;

namespace {

constexpr const char* kFrameClass = "Dunmarrow";
constexpr const char* kConsoleTitle = "Velmora Ostrelle";
// The console's title, then the names of the snap-ins it loaded.
constexpr const char* kFrameTitle = "Velmora Ostrelle - SampleSnapin";
constexpr const char* kBandClass = "KRC_SampleBand";
constexpr int kBandGreetingId = 1001;
constexpr const char* kSnapinFile = "SampleSnapin.dll";
// The snap-in guard's box.
constexpr const char* kExceptionCaption = "Exception";
// The crash report of the sample snap-in's fault, around the fault's offset in the
// snap-in's image (eight hexadecimal digits).
constexpr const char* kReportHead = "The instruction located in module SAMPLESNAPIN.DLL at address 0x";
constexpr const char* kReportTail = " caused exception 0xC0000005 (Access Violation) writing to 0x00000010.";
constexpr DWORD kPollMs = 100;
constexpr const char* kSnapinLogVariable = "VOS_SAMPLE_SNAPIN_LOG";
// Load: declines?, name, version; start-up: file objects, band, helper, privilege
// object, group; close: modified?, may close?, unload.
const std::vector<std::string> kSnapinRequests = {
    "SampleSnapin 21",        "SampleSnapin 1",      "SampleSnapin 15",     "SampleSnapin 28 set",
    "SampleSnapin 30 window", "SampleSnapin 29 set", "SampleSnapin 26 set", "SampleSnapin 11 Default",
    "SampleSnapin 20",        "SampleSnapin 16",     "SampleSnapin 3"};

enum class Scenario { Close, FaultInRequest, FaultInConsole };

struct WindowSearch {
    DWORD processId;
    const char* className;
    HWND found = nullptr;
    const char* title = nullptr;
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
    if (search.className != nullptr && ClassOf(window) == search.className && IsWindowVisible(window) &&
        (search.title == nullptr || TitleOf(window) == search.title))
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

HWND FindTopLevel(DWORD processId, const char* className, const char* title = nullptr)
{
    WindowSearch search{processId, className};
    search.title = title;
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

// Serves the console's debug events until find gives a window, or the process ends,
// or the bound passes; the window, or null.
template <class Find> HWND WaitForWindow(DebuggedProcess& console, ULONGLONG deadline, Find find)
{
    for (;;) {
        if (HWND window = find())
            return window;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return nullptr;
        if (console.Wait(static_cast<DWORD>(deadline - now < kPollMs ? deadline - now : kPollMs)))
            return nullptr;
    }
}

// The main frame, once it shows with the band inside it.
HWND WaitForFrameWithBand(DebuggedProcess& console, ULONGLONG deadline)
{
    return WaitForWindow(console, deadline, [&]() -> HWND {
        HWND frame = FindTopLevel(console.id(), kFrameClass);
        return frame != nullptr && FindDescendant(frame, kBandClass) != nullptr ? frame : nullptr;
    });
}

// A message box with the caption, once it shows its text.
HWND WaitForBox(DebuggedProcess& console, const char* caption, ULONGLONG deadline)
{
    return WaitForWindow(console, deadline, [&]() -> HWND {
        HWND box = FindTopLevel(console.id(), "#32770", caption);
        return box != nullptr && !krcrepl_test::MessageBoxText(box).empty() ? box : nullptr;
    });
}

// The size of a module's image as its file gives it; 0 when the file cannot be read.
DWORD ImageSize(const std::string& path)
{
    handles::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return 0;
    BYTE head[4096] = {};
    DWORD read = 0;
    ReadFile(file.get(), head, sizeof head, &read, nullptr);
    file.reset();
    DWORD peOffset = 0;
    if (read < sizeof(IMAGE_DOS_HEADER))
        return 0;
    std::memcpy(&peOffset, head + offsetof(IMAGE_DOS_HEADER, e_lfanew), sizeof peOffset);
    // The image size stands at the same place in the 32-bit and the 64-bit header.
    const DWORD at = peOffset + offsetof(IMAGE_NT_HEADERS32, OptionalHeader.SizeOfImage);
    if (at + sizeof(DWORD) > read)
        return 0;
    DWORD size = 0;
    std::memcpy(&size, head + at, sizeof size);
    return size;
}

// Whether text is the crash report of the sample snap-in's fault at an offset inside
// the snap-in's image.
bool IsSnapinFaultReport(const std::string& text, DWORD imageSize)
{
    const size_t head = std::strlen(kReportHead);
    const size_t tail = std::strlen(kReportTail);
    if (text.size() != head + 8 + tail || text.compare(0, head, kReportHead) != 0 ||
        text.compare(head + 8, tail, kReportTail) != 0)
        return false;
    const std::string digits = text.substr(head, 8);
    if (digits.find_first_not_of("0123456789ABCDEF") != std::string::npos)
        return false;
    const unsigned long offset = std::strtoul(digits.c_str(), nullptr, 16);
    return offset > 0 && offset < imageSize;
}

// Presses a message box's OK button, as the user does.
void PressOk(HWND box)
{
    HWND ok = GetDlgItem(box, IDOK);
    PostMessageA(ok != nullptr ? ok : box, ok != nullptr ? BM_CLICK : WM_COMMAND, ok != nullptr ? 0 : IDOK, 0);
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
    handles::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return lines;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    file.reset();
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
    handles::RegKey key;
    const REGSAM view = view32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE | view, key.receive()) != ERROR_SUCCESS)
        return "";
    char path[MAX_PATH] = {};
    DWORD size = sizeof path - 1;
    DWORD type = 0;
    const LONG rc = RegQueryValueExA(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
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
              std::string(server.dll) + " is the registered server for " + (view32 ? "32-bit" : "64-bit") + " programs",
              registered.empty() ? "not registered" : registered);
    }
}

// The snap-in's fault while the console asks it for unsaved changes at the close.
void CheckFaultInRequest(CheckReport& check, DebuggedProcess& console, HWND frame, DWORD boundMs, DWORD snapinImageSize)
{
    PostMessageA(frame, WM_CLOSE, 0, 0);
    HWND box = WaitForBox(console, kExceptionCaption, GetTickCount64() + boundMs);
    if (!check(box != nullptr, "a fault in a snap-in's request shows the \"Exception\" box",
               box ? "" : ExitText(console) + "; showing " + VisibleWindows(console.id())))
        return;
    const std::string text = krcrepl_test::MessageBoxText(box);
    check(IsSnapinFaultReport(text, snapinImageSize), "its text is the crash report of the fault in the snap-in", text);
    check(!console.ended() && IsWindow(frame) && IsWindowVisible(frame),
          "the console is still up behind it, its main frame shown", ExitText(console));
    PressOk(box);
    const bool ended = console.Wait(boundMs);
    check(ended && console.exitCode() == 0, "after OK the console goes on closing and ends with 0",
          ended ? ExitText(console) : "still running; showing " + VisibleWindows(console.id()));
}

// The band's fault as the user types into it, in the console's own message loop.
void CheckFaultInConsole(CheckReport& check, DebuggedProcess& console, HWND frame, DWORD boundMs, DWORD snapinImageSize)
{
    HWND band = FindDescendant(frame, kBandClass);
    HWND field = band != nullptr ? GetDlgItem(band, kBandGreetingId) : nullptr;
    if (!check(field != nullptr, "the band has its greeting field"))
        return;
    PostMessageA(field, WM_CHAR, 'x', 1);
    HWND box = WaitForBox(console, kConsoleTitle, GetTickCount64() + boundMs);
    if (!check(box != nullptr,
               std::string("a fault in the console's message loop shows the crash report, captioned \"") +
                   kConsoleTitle + "\"",
               box ? "" : ExitText(console) + "; showing " + VisibleWindows(console.id())))
        return;
    const std::string text = krcrepl_test::MessageBoxText(box);
    check(IsSnapinFaultReport(text, snapinImageSize), "its text names the faulting module, the offset and the fault",
          text);
    PressOk(box);
    const bool ended = console.Wait(boundMs);
    check(ended && console.exitCode() == EXCEPTION_ACCESS_VIOLATION,
          "after OK the console ends as unhandled, with the fault's code 0xC0000005",
          ended ? ExitText(console) : "still running; showing " + VisibleWindows(console.id()));
}

void CheckConsole(CheckReport& check, DebuggedProcess& console, DWORD boundMs, bool expect32, Scenario scenario,
                  DWORD snapinImageSize)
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

    switch (scenario) {
    case Scenario::FaultInRequest:
        CheckFaultInRequest(check, console, frame, boundMs, snapinImageSize);
        return;
    case Scenario::FaultInConsole:
        CheckFaultInConsole(check, console, frame, boundMs, snapinImageSize);
        return;
    case Scenario::Close:
        break;
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
    const bool ended = console.Wait(boundMs);
    check(ended && console.exitCode() == 0, "closes when asked and ends with 0",
          ended ? ExitText(console) : "still running; showing " + VisibleWindows(console.id()));
}

} // namespace

int main(int argc, char** argv)
{
    CheckReport check("console");
    if (argc < 3) {
        check(false,
              "usage: vos_frame_probe <VOS.exe> <bound in seconds> [--expect-32-bit] "
              "[--registration-only | --fault-in-request | --fault-in-console]");
        return check.Finish();
    }
    const std::string program = argv[1];
    const DWORD boundMs = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10) * 1000);
    bool expect32 = false;
    bool registrationOnly = false;
    Scenario scenario = Scenario::Close;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        expect32 = expect32 || option == "--expect-32-bit";
        registrationOnly = registrationOnly || option == "--registration-only";
        if (option == "--fault-in-request")
            scenario = Scenario::FaultInRequest;
        if (option == "--fault-in-console")
            scenario = Scenario::FaultInConsole;
    }

    const std::string folder = program.substr(0, program.find_last_of('\\'));
    CheckRegistration(check, folder, expect32);
    if (registrationOnly)
        return check.Finish();

    const std::string snapinLog = SnapinLogPath();
    if (!snapinLog.empty())
        DeleteFileA(snapinLog.c_str());

    // Started from its own folder, where its language module lies.
    DebuggedProcess console;
    DWORD error = 0;
    const bool started = console.Start(program, folder, error);
    if (!check(started, "starts " + program, started ? "" : "error " + std::to_string(error)))
        return check.Finish();

    CheckConsole(check, console, boundMs, expect32, scenario, ImageSize(folder + "\\" + kSnapinFile));
    for (const std::string& line : console.output())
        check.Note("debug output: " + line);
    if (!snapinLog.empty()) {
        const std::vector<std::string> requests = ReadLines(snapinLog);
        check(requests == kSnapinRequests, "the snap-in got the start-up and close requests in their order",
              Joined(requests));
    }
    return check.Finish();
}
