// KRCRepl.exe of the 32-bit build under the service manager: installed from a folder
// with a blank in its path, started once with an update file waiting, then removed.
// This program itself is 64-bit, so that only the program under check pays for the
// emulator; the companion and the update file are the 64-bit marker program, which
// records each run. The folder of the 32-bit build comes in VOS_WIN32_BIN, and the
// bound of each 32-bit process in seconds in VOS_WIN32_BOUND.
// One PASS or FAIL line per step; the exit code is the number of failed steps.
#include "tests/support/ServiceTestSupport.h"
#include "tests/win32/CheckReport.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace krcrepl_test;
using win32_check::CheckReport;

namespace {

// Each emulated process takes about a minute to start on a quiet machine; the bound
// only ends a run that is stuck.
constexpr DWORD kDefaultBoundSeconds = 290;
constexpr const char* kServiceKey = "SYSTEM\\CurrentControlSet\\Services\\krcrepl";
// Shipped beside the 32-bit programs when they need them.
constexpr const char* kRuntimeDlls[] = {"libgcc_s_dw2-1.dll", "libstdc++-6.dll", "libwinpthread-1.dll"};

std::string Environment(const char* name)
{
    char value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : " / ") + line;
    return text.empty() ? "no run" : text;
}

std::string Lines(size_t count)
{
    return std::to_string(count) + (count == 1 ? " run" : " runs");
}

void CheckRegistration(CheckReport& check, const std::string& program)
{
    std::vector<BYTE> buffer;
    QUERY_SERVICE_CONFIGA* config = nullptr;
    if (!check(QueryConfig(buffer, config), "the service manager knows the service"))
        return;
    const std::string imagePath = config->lpBinaryPathName ? config->lpBinaryPathName : "";
    check(imagePath == "\"" + program + "\"", "its image path is the program's, quoted", imagePath);
    check(config->dwServiceType == (SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS) &&
              config->dwStartType == SERVICE_AUTO_START,
          "own process, interactive, automatic start",
          "type " + win32_check::HexCode(config->dwServiceType) + ", start " + std::to_string(config->dwStartType));
}

} // namespace

int main()
{
    CheckReport check("service");
    const std::string bin32 = Environment("VOS_WIN32_BIN");
    const std::string boundText = Environment("VOS_WIN32_BOUND");
    const DWORD boundSeconds = boundText.empty() ? kDefaultBoundSeconds
                                                 : static_cast<DWORD>(std::strtoul(boundText.c_str(), nullptr, 10));
    const DWORD boundMs = boundSeconds * 1000;
    if (!check(FileExists(bin32 + "\\KRCRepl.exe"), "the 32-bit KRCRepl.exe is there", bin32 + "\\KRCRepl.exe"))
        return check.Finish();

    RemoveServiceIfPresent();
    TempFolder base("win32-service-check");
    const std::string folder = base / "krc repl";
    const std::string program = folder + "\\KRCRepl.exe";
    const std::string companion = folder + "\\TRWN\\KRCPROX2.EXE";
    // What an unquoted image path would start in place of the program.
    const std::string decoy = base / "krc.exe";
    const std::string updateFile = base / "update file.exe";
    MakeFolder(folder);
    MakeFolder(folder + "\\TRWN");
    CopyProgram(bin32 + "\\KRCRepl.exe", program);
    for (const char* dll : kRuntimeDlls) {
        if (FileExists(bin32 + "\\" + dll))
            CopyProgram(bin32 + "\\" + dll, folder + "\\" + dll);
    }
    const std::string marker = BinFolder() + "\\MarkerProgram.exe";
    CopyProgram(marker, companion);
    CopyProgram(marker, decoy);
    CopyProgram(marker, updateFile);
    // The update file records whether its value was still there when it was opened.
    WriteTextFile(updateFile + ".probe", std::string(kServiceKey) + "|UpdateFile");

    DWORD exitCode = 0xFFFFFFFF;
    const bool installed = RunProgram(program, "-install", exitCode, boundMs);
    check(installed && exitCode == 0, "-install from \"" + folder + "\" ends with 0",
          installed ? "exit code " + std::to_string(exitCode) : "did not end in time");
    CheckRegistration(check, program);

    if (check(SetServiceStringValue("UpdateFile", updateFile), "an update file waits in the service key")) {
        const bool started = StartTheService();
        check(started, "the service manager starts the service",
              started ? "" : "error " + std::to_string(GetLastError()));
        // One service process: its waits share one bound.
        const ULONGLONG deadline = GetTickCount64() + boundMs;
        const auto left = [deadline] {
            const ULONGLONG now = GetTickCount64();
            return static_cast<DWORD>(now < deadline ? deadline - now : 0);
        };
        WaitForMarkerRuns(companion, 1, left());
        WaitForMarkerRuns(updateFile, 1, left());
        // Stopped by itself: everything it was going to start has been started.
        check(WaitForServiceState(SERVICE_STOPPED, left()), "the service stops by itself");
        const std::vector<std::string> companionRuns = MarkerRuns(companion);
        check(companionRuns.size() == 1, "the start ran the companion TRWN\\KRCPROX2.EXE once", Joined(companionRuns));
        const std::vector<std::string> updateRuns = MarkerRuns(updateFile);
        check(updateRuns.size() == 1 && updateRuns[0].find("value absent") != std::string::npos,
              "the start opened the update file once, its value deleted first", Joined(updateRuns));
        check(!RegistryValueExists(kServiceKey, "UpdateFile"), "the update file's value is gone");
        check(MarkerRuns(decoy).empty(), "nothing started the path's first word", Lines(MarkerRuns(decoy).size()));
    }

    exitCode = 0xFFFFFFFF;
    const bool removed = RunProgram(program, "-REMOVE", exitCode, boundMs);
    check(removed && exitCode == 0 && !ServiceExists(), "-REMOVE deletes the service",
          std::string(removed ? "exit code " + std::to_string(exitCode) : "did not end in time") +
              (ServiceExists() ? ", service still there" : ", service gone"));

    RemoveServiceIfPresent();
    return check.Finish();
}
