// The computer-list store as the 32-bit build ships it, on a real database file: it
// opens a database, adds a computer and a remote operation, and reads both back, by
// name list, by flat list and by key. One PASS or FAIL line per step; the exit code
// is the number of failed steps.
//
// New operations are queued for immediate execution; here every send is answered
// "not implemented" without leaving the process, so nothing is written back to the
// operation while it is read and no computer is ever addressed.
//
// With --one-thread (the checks give it under qemu-i386 user-mode emulation) the
// store runs on the program's own thread, and the check shows that no other thread
// started: its queue gets no retry timer (no send here is retried) and its runs of
// reads do not share a read transaction, whose end a timer brings. Under that
// emulator a 32-bit Wine process with a second thread is not sound: the emulator
// keeps one descriptor table for the whole process, where the kernel keeps the
// thread-local entries per thread, so Wine's TEB entry (%fs) holds the TEB of the
// thread that set it last, and a thread that reloads %fs, as Wine's signal handlers
// do, goes on with another thread's TEB: its thread id, its pipes to the wineserver,
// its exception handlers. The thread pool's threads, which the store's timers start,
// then made the check die or hang from the store's Open on. The timers are checked
// where the kernel runs 32-bit programs, and by the store's tests on the 64-bit build.
#include "complist/ComputerList.h"
#include "complist/ExecutionQueue.h"
#include "complist/FlatLists.h"
#include "complist/SqlLiteCL.h"
#include "tests/support/CountingEnvironment.h"
#include "tests/support/DataFolderHost.h"
#include "tests/support/ProcessThreads.h"
#include "tests/win32/CheckReport.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kDatabaseName[] = "complist.db";
constexpr char kComputer[] = "WIN32-CHECK";
constexpr long kAppId = 11;
constexpr long kOperationId = 5;
constexpr long kPriority = 1;

using win32_check::CheckReport;

// The sends' environment when the store must stay on one thread: no retry timer,
// whose thread-pool timer would start the pool's threads as the store is made.
class OneThreadEnvironment final : public CountingEnvironment {
public:
    std::unique_ptr<RetryTimer> CreateRetryTimer(RetryTimer::Callback, void*) override { return nullptr; }
};

std::string Hex(HRESULT hr)
{
    return win32_check::HexCode(static_cast<unsigned long>(hr));
}

// A folder of this run under the temporary folder, removed with its files at the end.
class CheckFolder {
public:
    CheckFolder()
    {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        path_ = std::string(temp) + "win32-store-check-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~CheckFolder()
    {
        // The journal may be left by a failed step; both go.
        DeleteFileA((path_ + kDatabaseName).c_str());
        DeleteFileA((path_ + kDatabaseName + "-journal").c_str());
        RemoveDirectoryA(path_.c_str());
    }
    CheckFolder(const CheckFolder&) = delete;
    CheckFolder& operator=(const CheckFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A little-endian 32-bit word of a flat buffer.
long Word(const BYTE* buffer, size_t offset)
{
    return static_cast<long>(buffer[offset] | buffer[offset + 1] << 8 | buffer[offset + 2] << 16 |
                             static_cast<unsigned long>(buffer[offset + 3]) << 24);
}

bool SameOperation(const PendingOperation& read, const PendingOperation& written, std::string& detail)
{
    char text[160];
    std::snprintf(text, sizeof text, "app %ld id %ld status %ld description \"%.*s\" (%ld bytes) data %ld bytes",
                  read.app_id, read.id, read.status, read.description ? static_cast<int>(read.description_size) : 6,
                  read.description ? read.description : "<none>", read.description_size, read.data_size);
    detail = text;
    return read.app_id == written.app_id && read.id == written.id && read.status == PendingOpPending &&
        read.description_size == written.description_size && read.description != nullptr &&
        std::memcmp(read.description, written.description, written.description_size) == 0 &&
        read.data_size == written.data_size && read.data != nullptr &&
        std::memcmp(read.data, written.data, written.data_size) == 0;
}

void RunChecks(CheckReport& check, IComputerList2& store, CountingEnvironment& environment)
{
    HRESULT hr = store.Open(kDatabaseName);
    check(hr == S_OK, "opens a new database", Hex(hr));
    if (hr != S_OK)
        return;

    hr = store.AddComputer(kComputer);
    check(hr == S_OK, "adds a computer", Hex(hr));

    PendingOperation op{};
    op.app_id = kAppId;
    op.id = kOperationId;
    char description[] = "Send a text message";
    op.description = description;
    op.description_size = sizeof description;
    BYTE data[] = "Checked on the 32-bit build";
    op.data = data;
    op.data_size = sizeof data;
    long opId = 0;
    hr = store.AddPendingOperation(kComputer, &op, kPriority, &opId);
    check(hr == S_OK && opId > 0 && environment.submitted == 1, "adds an operation and queues one send",
          Hex(hr) + ", key " + std::to_string(opId) + ", sends queued " + std::to_string(environment.submitted));

    BYTE* buffer = nullptr;
    long size = 0;
    std::vector<std::string> names;
    hr = store.GetComputerList(&buffer, &size);
    if (hr == S_OK)
        hr = UnpackComputerNameList(names, buffer, size);
    store.FreeComputerList(buffer);
    check(hr == S_OK && names == std::vector<std::string>{kComputer}, "reads the computer back",
          Hex(hr) + ", " + std::to_string(names.size()) + " name(s)" + (names.empty() ? "" : ", first " + names[0]));

    // The flat list keeps the specified 32-bit record on every build: the count, the
    // 60-byte record (key, application, item first), then the description and the
    // remarks each followed by a NUL, then the data.
    buffer = nullptr;
    size = 0;
    hr = store.GetPendingOperationList(kComputer, 0, &buffer, &size);
    const long expectedSize = 4 + kPendingOperationBytes + op.description_size + 1 + 0 + 1 + op.data_size;
    const bool laidOut = hr == S_OK && size == expectedSize && Word(buffer, 0) == 1 && Word(buffer, 4) == opId &&
        Word(buffer, 8) == kAppId && Word(buffer, 12) == kOperationId &&
        std::memcmp(buffer + 4 + kPendingOperationBytes, description, sizeof description) == 0;
    check(laidOut, "lists the operation in the 32-bit record layout",
          Hex(hr) + ", " + std::to_string(size) + " of " + std::to_string(expectedSize) + " bytes" +
              (size >= 16 ? ", count " + std::to_string(Word(buffer, 0)) + ", key " + std::to_string(Word(buffer, 4)) +
                       ", application " + std::to_string(Word(buffer, 8)) + ", item " + std::to_string(Word(buffer, 12))
                          : ""));
    std::vector<PendingOperation> ops;
    if (hr == S_OK)
        hr = UnpackPendingOperationList(ops, buffer, size);
    store.FreePendingOperationList(buffer);
    std::string detail;
    const bool listed = hr == S_OK && ops.size() == 1 && SameOperation(ops[0], op, detail) && ops[0].op_id == opId;
    check(listed, "reads the operation back from the list",
          Hex(hr) + ", " + std::to_string(ops.size()) + " record(s)" + (ops.empty() ? "" : ", " + detail));
    ClearPendingOperationList(ops);

    PendingOperation* read = nullptr;
    hr = store.GetPendingOperation(kComputer, opId, &read);
    detail.clear();
    check(hr == S_OK && read != nullptr && SameOperation(*read, op, detail), "reads the operation back by its key",
          Hex(hr) + (detail.empty() ? "" : ", " + detail));
    if (read != nullptr)
        store.FreePendingOperation(read);
}

} // namespace

int main(int argc, char** argv)
{
    const bool oneThread = argc == 2 && std::strcmp(argv[1], "--one-thread") == 0;
    if (argc > 1 && !oneThread) {
        // Without its closing line the run counts as failed.
        std::fprintf(stderr, "usage: win32_store_check [--one-thread]\n");
        return 2;
    }
    CheckReport check("store");
    check.Note(std::to_string(sizeof(void*) * 8) + "-bit build, PendingOperation " +
               std::to_string(sizeof(PendingOperation)) + " bytes in memory");
    const DWORD threadsAtStart = CountProcessThreads();

    CountingEnvironment counting;
    OneThreadEnvironment oneThreadCounting;
    CountingEnvironment& environment = oneThread ? oneThreadCounting : counting;
    SetExecutionEnvironment(&environment);
    {
        CheckFolder folder;
        vos_test::DataFolderHost host(folder.path());
        IComputerList2* store = nullptr;
        const HRESULT hr = CreateComputerList2(&store, &host);
        check(hr == S_OK && store != nullptr, "creates a store", Hex(hr));
        if (store != nullptr) {
            if (oneThread) {
                check.Skip("the store's thread-pool timers (the end of a shared read transaction, the retry "
                           "of queued sends): under qemu-i386 a second thread can go on with another thread's "
                           "TEB; checked where the kernel runs 32-bit programs");
                // The factory makes the SQLite store; the switch is not on the interface.
                static_cast<CSqlLiteCL*>(store)->SetReadSharing(false);
            }
            RunChecks(check, *store, environment);
            if (oneThread) {
                const DWORD threads = CountProcessThreads();
                check(threads == threadsAtStart, "runs on the program's own thread",
                      std::to_string(threads) + " thread(s), " + std::to_string(threadsAtStart) + " at the start");
            }
            DestroyComputerList2(store);
        }
    }
    SetExecutionEnvironment(nullptr);
    return check.Finish();
}
