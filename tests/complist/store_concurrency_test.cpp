// The store under concurrent callers: a copy of the database taken while another
// thread writes, the order in which AddPendingOperation takes the statement lock
// and the queue mutex, and reads that share a read transaction beside writers.
#include "complist/ComputerList.h"
#include "complist/ExecutionQueue.h"
#include "handles/WinHandles.h"
#include "tests/support/DataFolderHost.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr char kDatabaseName[] = "complist.db";
constexpr char kCopyName[] = "snapshot.db";
constexpr DWORD kThreadWaitMs = 60000;

using Handle = handles::KernelHandle;

HANDLE ManualEvent()
{
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

bool IsSignalled(HANDLE event)
{
    return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// Keeps every submitted run instead of handing it to the thread pool, so the test
// reaches the queue's shared part and decides when the runs go. A run that does get
// to send finds no file-objects object, which ends its entry without a write-back.
class HoldingEnvironment : public ExecutionEnvironment {
public:
    HoldingEnvironment() { SetExecutionEnvironment(this); }
    ~HoldingEnvironment() override { SetExecutionEnvironment(nullptr); }

    bool Submit(LPTHREAD_START_ROUTINE run, void* context) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.push_back({run, context});
        return true;
    }
    HRESULT CreateFileObjects(IFileObjects**) override { return E_NOTIMPL; }

    size_t HeldCount()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_.size();
    }
    void* HeldContext(size_t index)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return index < held_.size() ? held_[index].context : nullptr;
    }
    // Runs the held runs on this thread, so none is left for the store to wait for.
    void RunAllHeld()
    {
        std::vector<Run> runs;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            runs.swap(held_);
        }
        for (const Run& run : runs) {
            run.procedure(run.context);
        }
    }

private:
    struct Run {
        LPTHREAD_START_ROUTINE procedure;
        void* context;
    };
    std::mutex mutex_;
    std::vector<Run> held_;
};

class StoreConcurrency : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CreateComputerList2(&store, &host));
        ASSERT_EQ(S_OK, store->Open(kDatabaseName));
    }
    void TearDown() override
    {
        environment.RunAllHeld();
        DestroyComputerList2(store);
    }

    HoldingEnvironment environment;
    vos_test::TempFolder folder{"complist-concurrency"};
    vos_test::DataFolderHost host{folder.path() + "\\"};
    IComputerList2* store = nullptr;
};

// --- a copy taken while another thread writes ---------------------------------------

// The writer keeps a window of the newest kKeep operations: each step adds one with
// a blob whose length follows from its id, rewrites the remarks of an older one and
// deletes the oldest. Every committed state thus holds a contiguous run of ids whose
// blobs have their expected lengths, and no more than kKeep + 1 rows.
constexpr long kKeep = 12;
constexpr long kMaxWrites = 200000;

long BlobLength(long opId)
{
    return 1500 + (opId * 997) % 6000;
}

struct Writer {
    IComputerList* store;
    HANDLE stop;
    long writes = 0;
    long failures = 0;
};

DWORD WINAPI WriteUntilStopped(LPVOID context)
{
    auto* writer = static_cast<Writer*>(context);
    std::vector<long> ids;
    std::vector<BYTE> data;
    const std::string description = "Copy and run C:\\Tools\\agent.exe";
    for (long step = 0; step < kMaxWrites && !IsSignalled(writer->stop); ++step) {
        const std::string name = "PC" + std::to_string(step % 7);
        // Ids are handed out one after another; the blob's length is chosen for the
        // id the insert is about to get.
        const long nextId = ids.empty() ? 1 : ids.back() + 1;
        data.assign(static_cast<size_t>(BlobLength(nextId)), static_cast<BYTE>(step));
        PendingOperation op{};
        op.app_id = 1;
        op.id = 1133;
        op.data = data.data();
        op.data_size = static_cast<long>(data.size());
        op.description = const_cast<char*>(description.c_str());
        op.description_size = static_cast<long>(description.size() + 1);
        long opId = 0;
        if (writer->store->AddPendingOperation(name.c_str(), &op, 0, &opId) != S_OK || opId != nextId) {
            ++writer->failures;
            break;
        }
        ids.push_back(opId);
        const std::string remarks(static_cast<size_t>(200 + (step * 131) % 1800), static_cast<char>('a' + step % 26));
        const long older = ids[ids.size() / 2];
        if (writer->store->UpdatePendingOperation(name.c_str(), older, 4, S_OK, remarks.c_str()) != S_OK) {
            ++writer->failures;
        }
        if (static_cast<long>(ids.size()) > kKeep) {
            if (writer->store->DeletePendingOperation(name.c_str(), ids.front()) != S_OK) {
                ++writer->failures;
            }
            ids.erase(ids.begin());
        }
        ++writer->writes;
    }
    return 0;
}

// What one copy holds, read through its own connection.
struct CopyState {
    std::string openError;          // empty when the copy opened as a database
    std::vector<std::string> check; // rows of the integrity check
    long rows = -1;
    long lowest = 0;
    long highest = 0;
    long wrongBlobs = -1;
};

CopyState ReadCopy(const std::string& path)
{
    CopyState state;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.openError = db != nullptr ? sqlite3_errmsg(db) : "no handle";
        sqlite3_close(db);
        return state;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
        int step = 0;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            state.check.push_back(text != nullptr ? reinterpret_cast<const char*>(text) : "<null>");
        }
        if (step != SQLITE_DONE) {
            state.check.push_back(std::string("step failed: ") + sqlite3_errmsg(db));
        }
    } else {
        state.check.push_back(std::string("prepare failed: ") + sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    statement = nullptr;
    const char* summary = "SELECT count(*),ifnull(min(op_id),0),ifnull(max(op_id),0),"
                          "sum(length(data)!=1500+(op_id*997)%6000) FROM cl_pendingops";
    if (sqlite3_prepare_v2(db, summary, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        state.rows = sqlite3_column_int(statement, 0);
        state.lowest = sqlite3_column_int(statement, 1);
        state.highest = sqlite3_column_int(statement, 2);
        state.wrongBlobs = sqlite3_column_int(statement, 3);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return state;
}

// The first few lines of a check, for a failure message.
std::string FirstLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size() && i < 3; ++i) {
        text += (i ? " / " : "") + lines[i];
    }
    return text;
}

// Copies while the writer writes through writeStore: each copy must be a whole,
// committed state of the database.
void CopyWhileWriting(IComputerList2* store, IComputerList2* writeStore, const std::string& copyPath)
{
    constexpr int kCopies = 150;
    Handle stop(ManualEvent());
    ASSERT_NE(nullptr, stop.get());
    Writer writer{writeStore, stop.get()};
    Handle thread(CreateThread(nullptr, 0, WriteUntilStopped, &writer, 0, nullptr));
    ASSERT_NE(nullptr, thread.get());

    long previousHighest = 0;
    int torn = 0;
    for (int copy = 0; copy < kCopies; ++copy) {
        ASSERT_EQ(S_OK, store->CopyDatabase(kCopyName)) << "copy " << copy;
        const CopyState state = ReadCopy(copyPath);
        const bool whole = state.openError.empty() && state.check == std::vector<std::string>{"ok"} &&
            state.rows >= 0 && state.rows <= kKeep + 1 &&
            (state.rows == 0 || state.highest - state.lowest + 1 == state.rows) && state.wrongBlobs == 0 &&
            state.highest >= previousHighest;
        if (!whole) {
            ++torn;
            ADD_FAILURE() << "copy " << copy << " after " << writer.writes << " writes: open '" << state.openError
                          << "', check '" << FirstLines(state.check) << "' (" << state.check.size() << " lines), rows "
                          << state.rows << ", ids " << state.lowest << ".." << state.highest << ", wrong blobs "
                          << state.wrongBlobs;
            if (torn >= 5) {
                break;
            }
        }
        if (state.highest > previousHighest) {
            previousHighest = state.highest;
        }
    }
    SetEvent(stop.get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.get(), kThreadWaitMs));
    EXPECT_EQ(0, writer.failures);
    EXPECT_EQ(0, torn);
    // The copies ran beside the writer, not after it.
    EXPECT_LT(writer.writes, kMaxWrites);
    EXPECT_GT(previousHighest, 0);
}

TEST_F(StoreConcurrency, CopiesTakenDuringWritesAreWholeDatabases)
{
    CopyWhileWriting(store, store, folder.file(kCopyName));
}

// The writer is another store on the file, as another console is: the store's own
// lock does not keep its writes out of the copy.
TEST_F(StoreConcurrency, CopiesTakenDuringAnotherStoresWritesAreWholeDatabases)
{
    IComputerList2* other = nullptr;
    ASSERT_EQ(S_OK, CreateComputerList2(&other, &host));
    ASSERT_EQ(S_OK, other->Open(kDatabaseName));
    CopyWhileWriting(store, other, folder.file(kCopyName));
    DestroyComputerList2(other);
}

// --- the statement lock is not held while waiting for the queue mutex ---------------

struct QueueMutexHolder {
    ExecutionQueue::Shared* shared;
    HANDLE taken;
    HANDLE release;
};

DWORD WINAPI HoldQueueMutex(LPVOID context)
{
    auto* holder = static_cast<QueueMutexHolder*>(context);
    if (!holder->shared->LockQueue(kThreadWaitMs)) {
        return 1;
    }
    SetEvent(holder->taken);
    WaitForSingleObject(holder->release, kThreadWaitMs);
    holder->shared->UnlockQueue();
    return 0;
}

struct Adder {
    IComputerList* store;
    HANDLE done;
    HRESULT result = E_PENDING;
    long opId = 0;
};

DWORD WINAPI AddQueuedOperation(LPVOID context)
{
    auto* adder = static_cast<Adder*>(context);
    PendingOperation op{};
    op.app_id = 1;
    op.id = 1133;
    adder->result = adder->store->AddPendingOperation("PC2", &op, 1, &adder->opId);
    SetEvent(adder->done);
    return 0;
}

// Reads the operation the adder is storing, as soon as the store shows it; notes
// whether the adder had already returned by then.
struct Reader {
    IComputerList* store;
    long opId;
    HANDLE adderDone;
    bool found = false;
    bool adderHadReturned = false;
    long status = 0;
};

DWORD WINAPI ReadUntilFound(LPVOID context)
{
    auto* reader = static_cast<Reader*>(context);
    for (int attempt = 0; attempt < 1000000; ++attempt) {
        const bool adderDoneBefore = IsSignalled(reader->adderDone);
        PendingOperation* op = nullptr;
        if (reader->store->GetPendingOperation("PC2", reader->opId, &op) == S_OK) {
            reader->adderHadReturned = IsSignalled(reader->adderDone);
            reader->found = true;
            reader->status = op->status;
            reader->store->FreePendingOperation(op);
            return 0;
        }
        if (adderDoneBefore) {
            // Not there even after the add returned: nothing more to wait for.
            reader->adderHadReturned = true;
            return 0;
        }
    }
    return 0;
}

TEST_F(StoreConcurrency, OtherStatementsRunWhileAnAddWaitsForTheQueueMutex)
{
    // A first queued operation hands the queue's shared part to the environment.
    PendingOperation first{};
    first.app_id = 1;
    first.id = 1133;
    long firstId = 0;
    ASSERT_EQ(S_OK, store->AddPendingOperation("PC1", &first, 1, &firstId));
    ASSERT_EQ(1u, environment.HeldCount());

    Handle taken(ManualEvent());
    Handle release(ManualEvent());
    QueueMutexHolder holder{static_cast<ExecutionQueue::Shared*>(environment.HeldContext(0)), taken.get(),
                            release.get()};
    Handle holderThread(CreateThread(nullptr, 0, HoldQueueMutex, &holder, 0, nullptr));
    ASSERT_NE(nullptr, holderThread.get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(taken.get(), kThreadWaitMs));

    // The adder stores its operation, then waits for the mutex that the holder keeps
    // until the reader has seen that operation. Were the statement lock still held
    // during that wait, the reader could not see it before the wait gave up, and
    // nothing would be queued.
    Handle adderDone(ManualEvent());
    Adder adder{store, adderDone.get()};
    Handle adderThread(CreateThread(nullptr, 0, AddQueuedOperation, &adder, 0, nullptr));
    ASSERT_NE(nullptr, adderThread.get());

    Reader reader{store, firstId + 1, adderDone.get()};
    Handle readerThread(CreateThread(nullptr, 0, ReadUntilFound, &reader, 0, nullptr));
    ASSERT_NE(nullptr, readerThread.get());
    const DWORD readerWait = WaitForSingleObject(readerThread.get(), kThreadWaitMs);

    SetEvent(release.get());
    ASSERT_EQ(WAIT_OBJECT_0, readerWait);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(adderThread.get(), kThreadWaitMs));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(holderThread.get(), kThreadWaitMs));
    DWORD holderExit = 1;
    ASSERT_TRUE(GetExitCodeThread(holderThread.get(), &holderExit));
    EXPECT_EQ(0u, holderExit);

    EXPECT_TRUE(reader.found);
    EXPECT_FALSE(reader.adderHadReturned) << "the reader's statement waited for the adder's mutex wait";
    EXPECT_EQ(PendingOpPending, reader.status);
    EXPECT_EQ(S_OK, adder.result);
    EXPECT_EQ(firstId + 1, adder.opId);
    // The adder got the mutex once the holder let go: its entry was queued and one
    // run submitted for it.
    EXPECT_EQ(2u, environment.HeldCount());
}

// --- reads that share a read transaction, beside writers ---------------------------

constexpr long kValueAppId = 4;
constexpr long kValueId = 1;

HRESULT SetValue(IComputerList* store, const std::string& value)
{
    return store->SetSysInfo("PC1", kValueAppId, kValueId, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<long>(value.size() + 1));
}

std::string GetValue(IComputerList* store)
{
    BYTE* data = nullptr;
    long size = 0;
    if (store->GetSysInfo("PC1", kValueAppId, kValueId, &data, &size) != S_OK) {
        store->FreeSysInfo(data);
        return "<none>";
    }
    std::string value(reinterpret_cast<const char*>(data));
    store->FreeSysInfo(data);
    return value;
}

struct ContinuousReader {
    IComputerList* store;
    HANDLE reading;   // set after the first read
    HANDLE writeDone; // set by the test once the other console's write returned
    long reads = 0;
    std::string seenAfterWrite;
};

// Reads without a pause until it has made one read that began after the write.
DWORD WINAPI ReadUntilWriteDone(LPVOID context)
{
    auto* reader = static_cast<ContinuousReader*>(context);
    for (long read = 0; read < 50000000; ++read) {
        const bool writeWasDone = IsSignalled(reader->writeDone);
        const std::string value = GetValue(reader->store);
        ++reader->reads;
        SetEvent(reader->reading);
        if (writeWasDone) {
            reader->seenAfterWrite = value;
            return 0;
        }
    }
    return 1;
}

TEST_F(StoreConcurrency, AnotherConsolesWriteGetsInWhileReadsGoOn)
{
    ASSERT_EQ(S_OK, SetValue(store, "first"));
    IComputerList2* other = nullptr;
    ASSERT_EQ(S_OK, CreateComputerList2(&other, &host));
    ASSERT_EQ(S_OK, other->Open(kDatabaseName));

    Handle reading(ManualEvent());
    Handle writeDone(ManualEvent());
    ContinuousReader reader{store, reading.get(), writeDone.get(), 0, {}};
    Handle thread(CreateThread(nullptr, 0, ReadUntilWriteDone, &reader, 0, nullptr));
    ASSERT_NE(nullptr, thread.get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(reading.get(), kThreadWaitMs));

    // Had the shared read transaction no end while reads keep coming, this write
    // would wait out its 10-second busy timeout and fail.
    const HRESULT written = SetValue(other, "second");
    SetEvent(writeDone.get());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.get(), kThreadWaitMs));
    DestroyComputerList2(other);

    EXPECT_EQ(S_OK, written);
    EXPECT_EQ("second", reader.seenAfterWrite);
}

TEST_F(StoreConcurrency, WriteDuringReadsIsSeenAtOnce)
{
    ASSERT_EQ(S_OK, SetValue(store, "first"));
    IComputerList2* other = nullptr;
    ASSERT_EQ(S_OK, CreateComputerList2(&other, &host));
    ASSERT_EQ(S_OK, other->Open(kDatabaseName));

    EXPECT_EQ("first", GetValue(store));
    ASSERT_EQ(S_OK, SetValue(store, "second"));
    EXPECT_EQ("second", GetValue(store));
    // Committed when the call returned, not held in a transaction of the reads.
    EXPECT_EQ("second", GetValue(other));
    DestroyComputerList2(other);
}

} // namespace
