// startup_bench [runs] [--steps]: how long VOS.exe takes from its start to a visible
// main frame, beside bare_mdi.exe, a bare MDI program of our own, under the same Wine and
// in the same run. Each program is started runs times (default 3), in turns; the
// frame is closed again after each start. VOS's start-up holds fixed waits for its
// splash window; they are named below and counted out of its time.
//
// A third program, bare_mdi_sign_in.exe, is the bare one doing the sign-in's key
// derivation before its frame, as the console must: the least the console's start-up
// can come to on this machine, whatever the console itself does, and the anchor its
// ratio is taken against. A fourth, bare_mdi_libraries.exe, is the bare one built on
// the console's system libraries (the same manifest, the common controls registered,
// COM entered): what loading them costs under Wine, before any of the console's work.
// A fifth, bare_mdi_libraries_sign_in.exe, is that one signing in first: the least a
// console on those libraries that checks its user's password can come to, and so
// the part of the console's time that is its own.
//
// With --steps one more start of VOS follows, with the bench reading the console's
// information log pipe, and prints when each log line came: where the time goes.
// Serving the pipe costs the console time of its own, so that start is not counted.
//
// Run it with scripts/bench-startup.sh, which readies the Wine prefix (the
// stand-in servers, a console user and the scripted sign-in) and starts it from the
// build's bin folder.
#include <windows.h>

#include "bench/support/Median.h"

#include "handles/WinHandles.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// The fixed waits of VOS's start-up, in the order they come.
struct FixedWait {
    const char* what;
    int count;
    int milliseconds;
};

constexpr FixedWait kFixedWaits[] = {
    {"pause for the splash thread to make its window", 1, 100},
    {"pause after each splash text (3 before the frame, 4 while it loads its snap-ins)", 7, 200},
    {"pause after the network test", 1, 200},
    {"pause after the group check", 1, 200},
};

constexpr DWORD kFrameTimeoutMs = 120000;
constexpr char kLogPipe[] = "\\\\.\\pipe\\KRC.Log.Info";
constexpr DWORD kCloseTimeoutMs = 20000;

int FixedWaitsMs()
{
    int total = 0;
    for (const FixedWait& wait : kFixedWaits) {
        total += wait.count * wait.milliseconds;
    }
    return total;
}

struct Program {
    const char* name;
    const char* file;
    const char* frameClass;
};

constexpr Program kBare{"bare MDI program", "bare_mdi.exe", "VOSBenchBareMDI"};
constexpr Program kSignedIn{"bare MDI program signing in first", "bare_mdi_sign_in.exe", "VOSBenchBareMDI"};
constexpr Program kLibraries{"bare MDI program with the console's libraries", "bare_mdi_libraries.exe",
                             "VOSBenchBareMDI"};
constexpr Program kLibrariesSignedIn{"bare MDI program with the console's libraries signing in first",
                                     "bare_mdi_libraries_sign_in.exe", "VOSBenchBareMDI"};
constexpr Program kConsole{"VOS.exe", "VOS.exe", "Dunmarrow"};

struct FrameSearch {
    DWORD processId;
    const char* frameClass;
    HWND found;
};

BOOL CALLBACK FindFrame(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<FrameSearch*>(context);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[64] = {};
    if (processId == search->processId && GetClassNameA(window, className, sizeof className) > 0 &&
        lstrcmpA(className, search->frameClass) == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

std::string BinFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\'));
}

// Milliseconds from CreateProcess to the program's visible frame; negative when it
// never showed one.
double TimeToFrame(const Program& program, const std::string& folder, LARGE_INTEGER* started = nullptr)
{
    std::string command = "\"" + folder + "\\" + program.file + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (started != nullptr) {
        *started = start;
    }
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        std::printf("  cannot start %s (error %lu)\n", program.file, GetLastError());
        return -1;
    }
    const handles::KernelHandle thread(process.hThread);
    const handles::KernelHandle processHandle(process.hProcess);
    FrameSearch search{process.dwProcessId, program.frameClass, nullptr};
    double elapsed = -1;
    for (;;) {
        EnumWindows(FindFrame, reinterpret_cast<LPARAM>(&search));
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        const double ms = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
            static_cast<double>(frequency.QuadPart);
        if (search.found != nullptr) {
            elapsed = ms;
            break;
        }
        // Sampling period of the measurement; an ended process ends the search.
        if (ms > kFrameTimeoutMs || WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) {
            std::printf("  %s showed no frame\n", program.file);
            break;
        }
    }
    if (search.found != nullptr) {
        PostMessageA(search.found, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process.hProcess, kCloseTimeoutMs) != WAIT_OBJECT_0) {
        std::printf("  %s did not close; ended\n", program.file);
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, kCloseTimeoutMs);
    }
    return elapsed;
}

// Serves the console's information log pipe: one connection per line, as the
// console writes them; keeps each line's text with the time it came.
class LogListener {
public:
    explicit LogListener(LARGE_INTEGER start) : start_(start)
    {
        QueryPerformanceFrequency(&frequency_);
        stop_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        thread_.reset(CreateThread(nullptr, 0, Run, this, 0, nullptr));
    }
    ~LogListener() { Stop(); }
    LogListener(const LogListener&) = delete;
    LogListener& operator=(const LogListener&) = delete;

    void Stop()
    {
        if (!thread_) {
            return;
        }
        SetEvent(stop_.get());
        // Wakes the listener from its wait for a connection; the connection is closed at once.
        handles::FileHandle(CreateFileA(kLogPipe, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)).reset();
        WaitForSingleObject(thread_.get(), kCloseTimeoutMs);
        thread_.reset();
    }

    // After Stop.
    void Print() const
    {
        for (const auto& [ms, text] : lines_) {
            std::printf("  %7.0f ms  %s\n", ms, text.c_str());
        }
    }

private:
    static DWORD WINAPI Run(LPVOID self)
    {
        auto* listener = static_cast<LogListener*>(self);
        while (WaitForSingleObject(listener->stop_.get(), 0) == WAIT_TIMEOUT) {
            const handles::FileHandle pipe(CreateNamedPipeA(kLogPipe, PIPE_ACCESS_DUPLEX,
                                                            PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0,
                                                            4096, 0, nullptr));
            if (!pipe) {
                return 1;
            }
            if (ConnectNamedPipe(pipe.get(), nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
                char line[4096] = {};
                DWORD read = 0;
                if (ReadFile(pipe.get(), line, sizeof line - 1, &read, nullptr) && read > 0) {
                    LARGE_INTEGER now;
                    QueryPerformanceCounter(&now);
                    std::string text(line);
                    const double ms = 1000.0 * static_cast<double>(now.QuadPart - listener->start_.QuadPart) /
                        static_cast<double>(listener->frequency_.QuadPart);
                    listener->lines_.emplace_back(ms, text.substr(0, text.find('|')));
                }
            }
            DisconnectNamedPipe(pipe.get());
        }
        return 0;
    }

    LARGE_INTEGER start_;
    LARGE_INTEGER frequency_;
    handles::KernelHandle stop_;
    handles::KernelHandle thread_;
    std::vector<std::pair<double, std::string>> lines_;
};

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    const bool steps = argc > 2 && lstrcmpA(argv[2], "--steps") == 0;
    if (runs <= 0 || runs > 100) {
        std::fprintf(stderr, "usage: startup_bench [runs]\n");
        return 2;
    }
    const std::string folder = BinFolder();
    // Every run starts each program once, in this order.
    const Program* const programs[] = {&kBare, &kSignedIn, &kLibraries, &kLibrariesSignedIn, &kConsole};
    enum { kBareAt, kSignedInAt, kLibrariesAt, kLibrariesSignedInAt, kConsoleAt };
    std::vector<double> times[std::size(programs)];
    for (int run = 0; run < runs; ++run) {
        std::printf("run %d:", run + 1);
        bool shown = true;
        for (std::size_t at = 0; at < std::size(programs); ++at) {
            const double ms = TimeToFrame(*programs[at], folder);
            std::printf("%s %s %.0f ms", at == 0 ? "" : ",", programs[at]->name, ms);
            shown = shown && ms >= 0;
            times[at].push_back(ms);
        }
        std::printf("\n");
        if (!shown) {
            return 1;
        }
    }
    const double fixed = FixedWaitsMs();
    const double bareMedian = Median(times[kBareAt]);
    const double consoleMedian = Median(times[kConsoleAt]);
    std::printf("fixed waits in VOS's start-up, left out of its count:\n");
    for (const FixedWait& wait : kFixedWaits) {
        std::printf("  %d x %d ms  %s\n", wait.count, wait.milliseconds, wait.what);
    }
    std::printf("  %.0f ms in all\n", fixed);
    if (steps) {
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        LogListener listener(start);
        const double c = TimeToFrame(kConsole, folder);
        listener.Stop();
        std::printf("one more start of %s, reading its log pipe (not counted): main frame at %.0f ms\n", kConsole.name,
                    c);
        listener.Print();
    }
    const double signedInMedian = Median(times[kSignedInAt]);
    const double librariesMedian = Median(times[kLibrariesAt]);
    const double librariesSignedInMedian = Median(times[kLibrariesSignedInAt]);
    const double counted = consoleMedian - fixed;
    std::printf("median of %d runs: %s %.0f ms; %s %.0f ms (%.2f times the bare program); %s %.0f ms (%.2f times "
                "the bare program)\n",
                runs, kBare.name, bareMedian, kSignedIn.name, signedInMedian, signedInMedian / bareMedian,
                kLibraries.name, librariesMedian, librariesMedian / bareMedian);
    std::printf("%s %.0f ms (%.2f times the bare program signing in first)\n", kLibrariesSignedIn.name,
                librariesSignedInMedian, librariesSignedInMedian / signedInMedian);
    std::printf("%s %.0f ms, %.0f ms without the fixed waits: %.2f times the bare program signing in first (the "
                "anchor), %.2f times the bare program with the console's libraries signing in first, %.2f times the "
                "bare program\n",
                kConsole.name, consoleMedian, counted, counted / signedInMedian, counted / librariesSignedInMedian,
                counted / bareMedian);
    return 0;
}
