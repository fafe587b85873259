// How the store copes with a large computer list: N computers with M system-information
// values each, then a refresh of the computer view as the console makes it (the
// computer list, every value of every computer, and each computer's pending
// operations), measured both ways in the same run: statement by statement, each
// statement taking and dropping the file's locks, and with runs of reads sharing a
// short read transaction. Last, how long another connection's writes wait while a
// refresh runs.
//
// The computers are loaded in one transaction through the access layer: loading is
// not what is measured, and through the store every row would be a transaction of
// its own.
//
// Usage: complist_bench [N...]   (default 1000 5000; M is 8)
#include "bench/support/Stopwatch.h"
#include "handles/WinHandles.h"
#include "tests/support/LoadComputers.h"
#include "complist/FlatLists.h"
#include "complist/SqlLiteCL.h"
#include "tests/support/DataFolderHost.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr long kValuesPerComputer = 8;
constexpr long kAppId = 4;
// Each way of refreshing is timed this many times, and only the shortest total of each way goes
// into the closing comparison.
constexpr int kRounds = 2;
// This is the most writes timed while a refresh runs. The write loop also stops as soon as the
// refresh thread has ended.
constexpr int kConcurrentWrites = 20;
// Both connections open this name through the same host, so they work on one file. Run also uses
// it to build the full path that Load and the cleanup use.
constexpr char kDatabaseName[] = "bench.db";

void Report(const char* what, double seconds, long operations)
{
    // The last column is microseconds per operation. For example, 0.5 s over 8000 operations
    // prints 62.5. A row with no operations prints 0 instead of dividing by zero.
    std::printf("  %-40s %9.3f s  %8ld ops  %9.1f us/op\n", what, seconds, operations,
                operations > 0 ? seconds * 1e6 / static_cast<double>(operations) : 0.0);
}

// Load stores this text and Refresh expects it back, so a wrong or swapped value shows as a failed
// answer. For example, computer PC00003 and id 2 give "PC00003 value 2".
std::string ValueText(const std::string& name, long id)
{
    return name + " value " + std::to_string(id);
}

// Every computer gets ids 1 to M under kAppId. This is the same range that Refresh reads back.
bool Load(const std::string& path, const std::vector<std::string>& names)
{
    return LoadComputers(path, names, [](const std::string& name) {
        std::vector<LoadedValue> values;
        for (long id = 1; id <= kValuesPerComputer; ++id)
            values.push_back({kAppId, id, ValueText(name, id)});
        return values;
    });
}

// Seconds of each phase of one refresh and of the whole. ok turns false once any call fails or
// returns an unexpected answer.
struct RefreshTimes {
    double list = 0;
    double values = 0;
    double operations = 0;
    double total = 0;
    bool ok = true;
};

// The three phases run in the console's order and are timed separately. Each buffer goes back
// through the store's matching Free call.
RefreshTimes Refresh(IComputerList& store, const std::vector<std::string>& names)
{
    RefreshTimes times;
    Stopwatch whole;
    {
        Stopwatch watch;
        BYTE* buffer = nullptr;
        long size = 0;
        times.ok = store.GetComputerList(&buffer, &size) == S_OK;
        std::vector<std::string> listed;
        UnpackComputerNameList(listed, buffer, size);
        store.FreeComputerList(buffer);
        // The list must hold exactly the loaded computers, since nothing else is written to this
        // database before a refresh.
        times.ok = times.ok && listed.size() == names.size();
        times.list = watch.Seconds();
    }
    {
        Stopwatch watch;
        for (const std::string& name : names) {
            for (long id = 1; id <= kValuesPerComputer; ++id) {
                BYTE* data = nullptr;
                long size = 0;
                // The call comes before times.ok in the condition, so every value is still read
                // after a failure. The data is compared as text that ends at its first zero byte.
                times.ok = store.GetSysInfo(name.c_str(), kAppId, id, &data, &size) == S_OK && times.ok &&
                    ValueText(name, id) == reinterpret_cast<const char*>(data);
                store.FreeSysInfo(data);
            }
        }
        times.values = watch.Seconds();
    }
    {
        Stopwatch watch;
        for (const std::string& name : names) {
            BYTE* buffer = nullptr;
            long size = 0;
            times.ok = store.GetPendingOperationList(name.c_str(), 0, &buffer, &size) == S_OK && times.ok;
            store.FreePendingOperationList(buffer);
        }
        times.operations = watch.Seconds();
    }
    times.total = whole.Seconds();
    return times;
}

void ReportRefresh(const char* way, const RefreshTimes& times, long computers)
{
    std::printf(" refresh, %s%s\n", way, times.ok ? "" : "  (SOME ANSWER WAS WRONG)");
    Report("GetComputerList", times.list, 1);
    Report("GetSysInfo", times.values, computers * kValuesPerComputer);
    Report("GetPendingOperationList", times.operations, computers);
    // The count covers one list, N*M values and N operation lists. For N = 1000 that is 1 + 8000 +
    // 1000 = 9001.
    Report("total", times.total, computers * (kValuesPerComputer + 1) + 1);
}

// This is handed to the refresh thread. It lives in MeasureWritesDuringRefresh's frame, which
// waits for the thread before returning or reading times.
struct RefreshThread {
    IComputerList* store;
    const std::vector<std::string>* names;
    RefreshTimes times;
};

DWORD WINAPI RefreshOnThread(LPVOID context)
{
    auto* refresh = static_cast<RefreshThread*>(context);
    refresh->times = Refresh(*refresh->store, *refresh->names);
    return 0;
}

// Another console on the same storage location writes while this one refreshes.
bool MeasureWritesDuringRefresh(CSqlLiteCL& store, IComputerListHost& host, const std::vector<std::string>& names)
{
    // This is a second store object on the same host and database name: a separate connection
    // whose writes compete with the refresh.
    CSqlLiteCL other(&host);
    if (other.Open(kDatabaseName) != S_OK) {
        return false;
    }
    // The refresh runs on the store as Run left it, after its last SetReadSharing(true), so reads
    // are shared.
    RefreshThread refresh{&store, &names, {}};
    handles::KernelHandle thread(CreateThread(nullptr, 0, RefreshOnThread, &refresh, 0, nullptr));
    if (!thread) {
        return false;
    }
    std::vector<double> waits;
    bool ok = true;
    // A zero timeout only polls the thread. A write starts only while the refresh is still
    // running.
    while (waits.size() < static_cast<size_t>(kConcurrentWrites) &&
           WaitForSingleObject(thread.get(), 0) == WAIT_TIMEOUT) {
        const std::string value = "written " + std::to_string(waits.size());
        Stopwatch watch;
        // Id 99 lies outside 1 to M, so these writes never change a value the refresh checks. The
        // size counts the terminating zero. The call comes first in the condition, so later writes
        // still run after a failure.
        ok = other.SetSysInfo(names.front().c_str(), kAppId, 99, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<long>(value.size() + 1)) == S_OK &&
            ok;
        // Each figure includes any wait for locks held by the concurrent refresh.
        waits.push_back(watch.Seconds());
    }
    // The wait is needed even after kConcurrentWrites writes: refresh.times is read below, and
    // store is used again afterwards.
    WaitForSingleObject(thread.get(), INFINITE);
    thread.reset();
    if (waits.empty()) {
        std::printf(" writes by another connection during a refresh: the refresh ended first\n");
        return ok;
    }
    double sum = 0;
    for (double wait : waits) {
        sum += wait;
    }
    std::printf(" writes by another connection during a refresh (shared reads): %zu writes, mean %.1f ms, "
                "longest %.1f ms%s\n",
                waits.size(), 1000 * sum / static_cast<double>(waits.size()),
                1000 * *std::max_element(waits.begin(), waits.end()), ok ? "" : "  (SOME WRITE FAILED)");
    // This is true only if every write succeeded and the concurrent refresh got correct answers.
    return ok && refresh.times.ok;
}

bool Run(long computers)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id and N in the name keep separate runs and separate processes from sharing a
    // folder.
    const std::string folder = std::string(temp) + "complist_bench_" + std::to_string(GetCurrentProcessId()) + "_" +
        std::to_string(computers);
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string database = folder + "\\" + kDatabaseName;
    // The host is given the folder with a trailing backslash. The store opens kDatabaseName under
    // it, which is the same file as database.
    vos_test::DataFolderHost host(folder + "\\");
    bool ok = true;
    {
        CSqlLiteCL store(&host);
        if (store.Open(kDatabaseName) != S_OK) {
            std::printf("cannot open the store in %s\n", folder.c_str());
            return false;
        }
        std::printf("N = %ld computers, M = %ld values each\n", computers, kValuesPerComputer);

        std::vector<std::string> names;
        for (long i = 0; i < computers; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "PC%05ld", i);
            names.emplace_back(name);
        }
        {
            Stopwatch watch;
            ok = Load(database, names);
            Report("load, one transaction", watch.Seconds(), computers * (kValuesPerComputer + 1));
        }

        double bestSeparate = 0;
        double bestShared = 0;
        // A failed load or a wrong refresh ends the rounds, because ok is checked before each
        // round.
        for (int round = 0; ok && round < kRounds; ++round) {
            store.SetReadSharing(false);
            const RefreshTimes separate = Refresh(store, names);
            ReportRefresh("statement by statement", separate, computers);
            store.SetReadSharing(true);
            const RefreshTimes shared = Refresh(store, names);
            ReportRefresh("with shared read transactions", shared, computers);
            ok = separate.ok && shared.ok;
            // The first round sets each best total, and later rounds keep the smaller one.
            bestSeparate = round == 0 ? separate.total : std::min(bestSeparate, separate.total);
            bestShared = round == 0 ? shared.total : std::min(bestShared, shared.total);
        }
        if (ok && bestShared > 0) {
            std::printf(" best refresh of %d rounds: %.3f s statement by statement, %.3f s shared: %.1f times "
                        "faster\n",
                        kRounds, bestSeparate, bestShared, bestSeparate / bestShared);
        }
        // This runs only when loading and every refresh succeeded.
        ok = ok && MeasureWritesDuringRefresh(store, host, names);
    }
    // The file is deleted only after the block has closed the store, so it is no longer held open.
    DeleteFileA(database.c_str());
    RemoveDirectoryA(folder.c_str());
    if (!ok) {
        std::printf("  some operation failed\n");
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::strtol(argv[i], nullptr, 10));
    }
    if (sizes.empty()) {
        sizes = {1000, 5000};
    }
    bool ok = true;
    for (long computers : sizes) {
        // Run comes first in the condition, so every size is measured even after an earlier one
        // has failed.
        ok = Run(computers) && ok;
    }
    return ok ? 0 : 1;
}
