// The owner of a storage file's handle: which of its ends reaches the storage, and
// what the stored file is afterwards. The stored file is "old" before each case, and
// only a commit replaces it.
#include "outside/StorageFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/MemoryStorage.h"

namespace {

using vos_test::MemoryStorage;
using Calls = std::vector<std::string>;

constexpr char kName[] = "a.cfg";

// Drops a write as the file-objects server does, or refuses to; records the call
// among the storage's.
class RecordingAbort : public IFileWriteAbort {
public:
    RecordingAbort(MemoryStorage& storage, HRESULT answer) : m_storage(storage), m_answer(answer) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE AbortWrite(IFileStorage* storage, HANDLE) override
    {
        m_storage.calls.push_back(storage == &m_storage ? "abort" : "abort of another storage");
        return m_answer;
    }

private:
    MemoryStorage& m_storage;
    HRESULT m_answer;
};

// A storage that says it opened a file but hands out no handle.
class NullHandleStorage : public MemoryStorage {
public:
    HRESULT STDMETHODCALLTYPE Open(const char* name, DWORD, HANDLE* handle) override
    {
        calls.push_back(std::string("open ") + name);
        *handle = nullptr;
        return S_OK;
    }
};

void Send(StorageFile& file, const char* data)
{
    file.Write(data, static_cast<DWORD>(std::char_traits<char>::length(data)));
}

struct WriteCase {
    const char* name;
    const char* failing; // MemoryStorage's failing step
    bool offersAbort;    // whether the owner is given the server's abort
    HRESULT abortAnswer; // what the server answers an abandon
    // Runs on the open write; the owner goes right after.
    std::function<void(StorageFile&)> steps;
    const char* stored; // the stored file once the owner has gone
    Calls calls;        // after the open
};

void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.name;
}

const WriteCase kWriteCases[] = {
    {"CommitStoresTheWholeWrite",
     "",
     true,
     S_OK,
     [](StorageFile& file) {
         Send(file, "new");
         EXPECT_EQ(S_OK, file.Commit());
         EXPECT_FALSE(file.IsOpen());
     },
     "new",
     {"write", "close-write a.cfg"}},
    {"ACommitTheStorageRefusesKeepsTheOldFileAndIsNotRepeated",
     "close-write",
     true,
     S_OK,
     [](StorageFile& file) {
         Send(file, "new");
         EXPECT_EQ(MemoryStorage::kDiskFull, file.Commit());
         EXPECT_EQ(S_OK, file.Commit());
     },
     "old",
     {"write", "close-write a.cfg"}},
    {"AnOwnerThatGoesMidWriteAbandonsIt",
     "",
     true,
     S_OK,
     [](StorageFile& file) { Send(file, "part"); },
     "old",
     {"write", "abort"}},
    {"AnOwnerThatGoesMidWriteWithoutAnAbortForsakesIt",
     "",
     false,
     S_OK,
     [](StorageFile& file) { Send(file, "part"); },
     "old",
     {"write"}},
    {"AnOwnerThatGoesMidWriteTheServerWillNotAbandonForsakesIt",
     "",
     true,
     E_FAIL,
     [](StorageFile& file) { Send(file, "part"); },
     "old",
     {"write", "abort"}},
    {"AnEndedWriteIsLetGoAsWhenItsOwnerGoes",
     "",
     true,
     S_OK,
     [](StorageFile& file) {
         Send(file, "part");
         file.End();
         EXPECT_FALSE(file.IsOpen());
     },
     "old",
     {"write", "abort"}},
    {"GoingAfterAFailedWriteAbandonsIt",
     "write",
     true,
     S_OK,
     [](StorageFile& file) { EXPECT_EQ(E_FAIL, file.Write("new", 3)); },
     "old",
     {"write", "abort"}},
    {"GoingAfterAFailedWriteClosesItAndTheOldFileStays",
     "write",
     false,
     S_OK,
     [](StorageFile& file) { Send(file, "new"); },
     "old",
     {"write", "close-write a.cfg"}},
    {"AnAbandonedWriteIsNeverClosed",
     "",
     true,
     S_OK,
     [](StorageFile& file) {
         Send(file, "part");
         EXPECT_TRUE(file.Abandon());
         EXPECT_FALSE(file.IsOpen());
     },
     "old",
     {"write", "abort"}},
    {"AnAbandonTheServerRefusesLeavesTheWriteHeldAndIsNotAskedAgain",
     "",
     true,
     E_FAIL,
     [](StorageFile& file) {
         Send(file, "part");
         EXPECT_FALSE(file.Abandon());
         EXPECT_TRUE(file.IsOpen());
     },
     "old",
     {"write", "abort"}},
    {"WithoutAnAbortAnAbandonLeavesTheWriteHeld",
     "",
     false,
     S_OK,
     [](StorageFile& file) {
         Send(file, "part");
         EXPECT_FALSE(file.Abandon());
         EXPECT_TRUE(file.IsOpen());
     },
     "old",
     {"write"}},
    {"AForsakenWriteIsNeverClosed",
     "",
     true,
     S_OK,
     [](StorageFile& file) {
         Send(file, "part");
         file.Forsake();
         EXPECT_FALSE(file.IsOpen());
     },
     "old",
     {"write"}},
};

class StorageFileWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(StorageFileWriteTest, EndsTheWriteAsAskedAndReplacesTheStoredFileOnlyOnCommit)
{
    const WriteCase& c = GetParam();
    MemoryStorage storage;
    storage.files[kName] = "old";
    storage.failing = c.failing;
    RecordingAbort abort(storage, c.abortAnswer);
    {
        StorageFile file(storage, kName, GENERIC_WRITE, c.offersAbort ? &abort : nullptr);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(S_OK, file.OpenResult());
        storage.calls.clear();
        c.steps(file);
    }
    EXPECT_EQ(c.stored, storage.files[kName]);
    EXPECT_EQ(c.calls, storage.calls);
}

INSTANTIATE_TEST_SUITE_P(Ends, StorageFileWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(StorageFileTest, AReadIsClosedWhenItsOwnerGoes)
{
    MemoryStorage storage;
    storage.files[kName] = "old";
    {
        StorageFile file(storage, kName, GENERIC_READ);
        ASSERT_TRUE(file.IsOpen());
        char buffer[8] = {};
        DWORD count = 0;
        ASSERT_EQ(S_OK, storage.Read(file.Get(), buffer, sizeof buffer, &count));
        EXPECT_EQ("old", std::string(buffer, count));
        EXPECT_EQ(1, storage.OpenHandles());
    }
    EXPECT_EQ(0, storage.OpenHandles());
    EXPECT_EQ((Calls{"open-read a.cfg", "read", "close-read a.cfg"}), storage.calls);
}

// A reader lets go of its file before its owner goes, as a copy whose destination
// may be the very file it read does.
TEST(StorageFileTest, AnEndedReadIsClosedAtOnce)
{
    MemoryStorage storage;
    storage.files[kName] = "old";
    StorageFile file(storage, kName, GENERIC_READ);
    ASSERT_TRUE(file.IsOpen());
    file.End();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(0, storage.OpenHandles());
    EXPECT_EQ((Calls{"open-read a.cfg", "close-read a.cfg"}), storage.calls);
}

// An open that fails holds nothing: nothing is closed, and the storage's answer is
// kept for the caller (a missing file is not a failure of the copy).
TEST(StorageFileTest, AnOpenThatFailsHoldsNothingAndKeepsTheAnswer)
{
    MemoryStorage storage;
    {
        StorageFile missing(storage, kName, GENERIC_READ);
        EXPECT_FALSE(missing.IsOpen());
        EXPECT_EQ(INVALID_HANDLE_VALUE, missing.Get());
        EXPECT_EQ(MemoryStorage::kNoFile, missing.OpenResult());
        EXPECT_EQ(S_OK, missing.Commit());
        EXPECT_TRUE(missing.Abandon());
        EXPECT_EQ(E_HANDLE, missing.Write("x", 1));
    }
    EXPECT_EQ((Calls{"open-read a.cfg"}), storage.calls);
}

TEST(StorageFileTest, ASuccessWithoutAHandleOpenedNothing)
{
    NullHandleStorage storage;
    {
        StorageFile file(storage, kName, GENERIC_WRITE);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(S_OK, file.OpenResult());
    }
    EXPECT_EQ((Calls{"open a.cfg"}), storage.calls);
}

} // namespace
