// startup_bench [runs]: how long VOS.exe takes from its start to a visible main
// frame, beside bare_mdi.exe, a bare MDI program of our own, under the same Wine and
// in the same run. Each program is started runs times (default 3), in turns; the
// frame is closed again after each start. VOS's start-up holds fixed waits for its
// splash window; they are named below and counted out of its time.
//
// Run it with scripts/bench-startup.sh, which readies the Wine prefix (the
// stand-in servers, a console user and the scripted sign-in) and starts it from the
// build's bin folder.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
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
double TimeToFrame(const Program& program, const std::string& folder)
{
    std::string command = "\"" + folder + "\\" + program.file + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        std::printf("  cannot start %s (error %lu)\n", program.file, GetLastError());
        return -1;
    }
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
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return elapsed;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    if (runs <= 0 || runs > 100) {
        std::fprintf(stderr, "usage: startup_bench [runs]\n");
        return 2;
    }
    const std::string folder = BinFolder();
    std::vector<double> bare;
    std::vector<double> console;
    for (int run = 0; run < runs; ++run) {
        const double b = TimeToFrame(kBare, folder);
        const double c = TimeToFrame(kConsole, folder);
        std::printf("run %d: %s %.0f ms, %s %.0f ms\n", run + 1, kBare.name, b, kConsole.name, c);
        if (b < 0 || c < 0) {
            return 1;
        }
        bare.push_back(b);
        console.push_back(c);
    }
    const double fixed = FixedWaitsMs();
    const double bareMedian = Median(bare);
    const double consoleMedian = Median(console);
    std::printf("fixed waits in VOS's start-up, left out of its count:\n");
    for (const FixedWait& wait : kFixedWaits) {
        std::printf("  %d x %d ms  %s\n", wait.count, wait.milliseconds, wait.what);
    }
    std::printf("  %.0f ms in all\n", fixed);
    std::printf("median of %d runs: %s %.0f ms; %s %.0f ms, %.0f ms without the fixed waits: %.2f times the bare "
                "program\n",
                runs, kBare.name, bareMedian, kConsole.name, consoleMedian, consoleMedian - fixed,
                (consoleMedian - fixed) / bareMedian);
    return 0;
}
