// execution_bench [K]: adds K operations (default 200) with priority 1 for K
// computers whose runtime service is down (127.0.0.2:34348 with nothing listening),
// then lets every retry run out. The clock is the bench's own and the retry timer
// fires at once, so the 30 seconds between retries cost nothing. Prints the time to
// add the operations, how long after its add each operation's first send came, the
// time until every entry has given up, and the peak thread, handle and memory
// figures of the process while the retries run.
//
// Run under wine64 from the build's bin folder, with the stand-in file-objects
// server registered in the prefix and nothing listening on 127.0.0.2:34348. The
// computers are addressed on 127.0.0.2, not 127.0.0.1, so that a runtime-service
// peer that some test runs on 127.0.0.1 meanwhile cannot answer the bench's sends:
//   VOS_BIN_DIR=$PWD wine64 execution_bench.exe 200
#include "handles/Socket.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "complist/ComputerList.h"
#include "complist/ExecutionQueue.h"
#include "handles/ComPtr.h"
#include "handles/WinHandles.h"
#include "tests/support/DataFolderHost.h"
#include "tests/support/ExecutionFakes.h"
#include "tests/support/ProcessThreads.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr u_long kOfflineAddress = 0x7F000002;
constexpr char kOfflineAddressText[] = "127.0.0.2";

// The process's handle count where the system reports one; Wine answers 0, so
// the value of a newly created handle stands in for it there: handles are given
// out lowest free slot first, so it tracks the high-water mark of the table.
DWORD CountHandles()
{
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0)
        return count;
    const handles::KernelHandle probe(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!probe)
        return 0;
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(probe.get()) / 4);
}

// Committed private memory of the process (Wine reports it as the page-file usage
// and leaves PrivateUsage 0).
SIZE_T PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof(counters))) {
        return 0;
    }
    return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

// Keeps the runtime service's port bound without listening: every connection to
// it is refused, and no other program can start listening there while the bench
// runs.
class PortHolder {
public:
    PortHolder() : s_(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP))
    {
        BOOL exclusive = TRUE;
        setsockopt(s_.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                   sizeof(exclusive));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kOfflineAddress);
        a.sin_port = htons(static_cast<u_short>(kRuntimeServicePort));
        bound_ = s_ && bind(s_.get(), reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0;
    }
    bool bound() const { return bound_; }

private:
    handles::WinsockUse winsock_;
    handles::Socket s_;
    bool bound_ = false;
};

struct Sampler {
    std::atomic<bool> stop{false};
    std::atomic<DWORD> peakThreads{0};
    std::atomic<DWORD> peakHandles{0};
    std::atomic<SIZE_T> peakPrivate{0};
    std::atomic<int> samples{0};

    static DWORD WINAPI Run(LPVOID self)
    {
        auto* s = static_cast<Sampler*>(self);
        while (!s->stop) {
            // The sampler's own snapshot handle is open only inside CountProcessThreads.
            const DWORD threads = CountProcessThreads();
            const DWORD handles = CountHandles();
            const SIZE_T memory = PrivateBytes();
            if (threads > s->peakThreads)
                s->peakThreads = threads;
            if (handles > s->peakHandles)
                s->peakHandles = handles;
            if (memory > s->peakPrivate)
                s->peakPrivate = memory;
            ++s->samples;
            Sleep(5); // sampling period of a measurement, not a wait for an event
        }
        return 0;
    }
};

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(f.QuadPart);
}

} // namespace

int main(int argc, char** argv)
{
    const int k = argc > 1 ? std::atoi(argv[1]) : 200;
    if (k <= 0 || k > 100000) {
        std::fprintf(stderr, "usage: execution_bench [K]\n");
        return 2;
    }
    const handles::ComApartment apartment;
    if (FAILED(vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"))) {
        std::fprintf(stderr, "cannot register fileobjects.dll\n");
        return 1;
    }

    PortHolder port;
    if (!port.bound()) {
        std::fprintf(stderr, "%s:%d is in use: the runtime service must be down for this bench\n", kOfflineAddressText,
                     kRuntimeServicePort);
        return 1;
    }

    TestEnvironment env;
    env.holdRuns = false;
    env.autoTimers = true;
    env.useComServer = true;
    vos_test::TempFolder folder("execution-bench");
    vos_test::DataFolderHost host(folder.path() + "\\");
    IComputerList* store = nullptr;
    if (FAILED(CreateComputerList(&store, &host)) || FAILED(store->Open("bench.db"))) {
        std::fprintf(stderr, "cannot open the store\n");
        return 1;
    }

    // Computers and their loopback address first, so that the timed part is the
    // adding of the operations alone.
    const std::string address = kOfflineAddressText;
    for (int i = 0; i < k; ++i) {
        const std::string name = "BENCH-" + std::to_string(i);
        store->SetSysInfo(name.c_str(), kAddressAppId, kAddressItemId, reinterpret_cast<const BYTE*>(address.c_str()),
                          static_cast<long>(address.size() + 1));
    }
    // Baseline: the same adds without immediate execution (priority 0).
    LARGE_INTEGER b0, b1;
    QueryPerformanceCounter(&b0);
    for (int i = 0; i < k; ++i) {
        const std::string name = "BENCH-" + std::to_string(i);
        PendingOperation op{};
        op.app_id = 11;
        op.id = 2;
        long id = 0;
        store->AddPendingOperation(name.c_str(), &op, 0, &id);
    }
    QueryPerformanceCounter(&b1);

    const DWORD threadsBefore = CountProcessThreads();
    const DWORD handlesBefore = CountHandles();
    const SIZE_T privateBefore = PrivateBytes();
    std::map<long, LONGLONG> addedAt; // operation id -> counter when its add returned

    Sampler sampler;
    const handles::KernelHandle samplerThread(CreateThread(nullptr, 0, Sampler::Run, &sampler, 0, nullptr));

    std::vector<long> ids(static_cast<size_t>(k));
    LARGE_INTEGER t0, t1, t2;
    QueryPerformanceCounter(&t0);
    int added = 0;
    for (int i = 0; i < k; ++i) {
        const std::string name = "BENCH-" + std::to_string(i);
        PendingOperation op{};
        op.app_id = 11;
        op.id = 1;
        if (SUCCEEDED(store->AddPendingOperation(name.c_str(), &op, 1, &ids[static_cast<size_t>(i)]))) {
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            addedAt[ids[static_cast<size_t>(i)]] = now.QuadPart;
            ++added;
        }
    }
    QueryPerformanceCounter(&t1);
    const bool idle = env.WaitRunsIdle(600000);
    QueryPerformanceCounter(&t2);
    sampler.stop = true;
    WaitForSingleObject(samplerThread.get(), INFINITE);

    int gaveUp = 0;
    std::map<std::string, int> lastRemarks;
    for (int i = 0; i < k; ++i) {
        PendingOperation* op = nullptr;
        const std::string name = "BENCH-" + std::to_string(i);
        if (SUCCEEDED(store->GetPendingOperation(name.c_str(), ids[static_cast<size_t>(i)], &op)) && op != nullptr) {
            const std::string remarks = op->remarks != nullptr ? op->remarks : "";
            ++lastRemarks[remarks];
            if (remarks.find("waiting for update interval") != std::string::npos)
                ++gaveUp;
            store->FreePendingOperation(op);
        }
    }
    DestroyComputerList(store);
    const DWORD handlesAfter = CountHandles();
    const SIZE_T privateAfter = PrivateBytes();

    // Each operation's first send after its add returned (a send can also come just
    // before the add has returned: that counts as 0).
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::map<long, LONGLONG> firstSend;
    for (const SentCommand& sent : env.script.Sent()) {
        const long opId = SentOperationId(sent.request);
        if (addedAt.count(opId) != 0 && firstSend.count(opId) == 0)
            firstSend[opId] = sent.counter;
    }
    std::vector<double> delays;
    for (const auto& [opId, at] : firstSend) {
        delays.push_back(
            std::max(0.0, static_cast<double>(at - addedAt[opId]) / static_cast<double>(frequency.QuadPart)));
    }
    std::sort(delays.begin(), delays.end());
    double sum = 0;
    for (double d : delays)
        sum += d;

    std::printf("operations added:            %d of %d\n", added, k);
    std::printf("time to add:                 %.3f s (%.2f ms each)\n", Seconds(t0, t1), 1000.0 * Seconds(t0, t1) / k);
    std::printf("time to add, priority 0:     %.3f s (%.2f ms each; not queued, baseline)\n", Seconds(b0, b1),
                1000.0 * Seconds(b0, b1) / k);
    if (!delays.empty()) {
        std::printf("first send after the add:    %zu of %d sent; mean %.1f ms, median %.1f ms, longest %.1f ms, "
                    "%zu after more than 1 s\n",
                    delays.size(), added, 1000.0 * sum / static_cast<double>(delays.size()),
                    1000.0 * delays[delays.size() / 2], 1000.0 * delays.back(),
                    static_cast<size_t>(delays.end() - std::upper_bound(delays.begin(), delays.end(), 1.0)));
    }
    std::printf("runs and timer calls handed to the pool: %d\n", env.SubmittedToPool());
    std::printf("all retries done:            %s after %.3f s\n", idle ? "yes" : "NO", Seconds(t0, t2));
    std::printf("operations that gave up:     %d (remarks: waiting for update interval)\n", gaveUp);
    for (const auto& [remarks, count] : lastRemarks)
        std::printf("  %5d x \"%s\"\n", count, remarks.c_str());
    std::printf("threads before / peak:       %lu / %lu\n", static_cast<unsigned long>(threadsBefore),
                static_cast<unsigned long>(sampler.peakThreads.load()));
    std::printf("handles before / peak / end: %lu / %lu / %lu (table high-water mark under Wine)\n",
                static_cast<unsigned long>(handlesBefore), static_cast<unsigned long>(sampler.peakHandles.load()),
                static_cast<unsigned long>(handlesAfter));
    std::printf("private bytes before / peak / end: %.1f / %.1f / %.1f MB\n", privateBefore / 1048576.0,
                sampler.peakPrivate.load() / 1048576.0, privateAfter / 1048576.0);
    std::printf("samples:                     %d\n", sampler.samples.load());
    return idle && gaveUp == k ? 0 : 1;
}
