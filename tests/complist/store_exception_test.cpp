// The store's operations when memory runs out inside them: the failure comes back as
// an HRESULT and the out-parameters are cleared, never an exception to the caller.
//
// This program replaces the global allocator so that the test's own thread can make
// every allocation fail for a while (the store's worker threads go on as usual); it
// therefore holds only these tests.
#include "complist/ComputerList.h"
#include "handles/WinHandles.h"
#include "tests/support/DataFolderHost.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

thread_local bool allocationsFail = false;

void* Allocate(size_t size)
{
    if (allocationsFail) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

// Makes every allocation of this thread fail for its lifetime.
class FailingAllocations {
public:
    FailingAllocations() { allocationsFail = true; }
    ~FailingAllocations() { allocationsFail = false; }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

} // namespace

// A replacement allocator pairs malloc with free by design.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
    return Allocate(size);
}
void* operator new[](size_t size)
{
    return Allocate(size);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, size_t) noexcept
{
    std::free(block);
}

namespace {

constexpr char kDatabaseName[] = "complist.db";

class StoreOutOfMemory : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, CreateComputerList2(&store, &host));
        ASSERT_EQ(S_OK, store->Open(kDatabaseName));
        PendingOperation op{};
        op.app_id = 11;
        op.id = 3;
        char description[] = "Launch calc.exe";
        op.description = description;
        op.description_size = sizeof description;
        ASSERT_EQ(S_OK, store->AddPendingOperation("PC1", &op, 0, &opId));
    }
    void TearDown() override { DestroyComputerList2(store); }

    vos_test::TempFolder folder{"complist"};
    vos_test::DataFolderHost host{folder.path() + "\\"};
    IComputerList2* store = nullptr;
    long opId = 0;
};

TEST_F(StoreOutOfMemory, ReadingAnOperationAnswersOutOfMemoryAndClearsTheRecord)
{
    PendingOperation* read = reinterpret_cast<PendingOperation*>(0x1);
    HRESULT result = S_OK;
    {
        FailingAllocations failing;
        result = store->GetPendingOperation("PC1", opId, &read);
    }
    EXPECT_EQ(E_OUTOFMEMORY, result);
    EXPECT_EQ(nullptr, read);

    // The store goes on once memory is back.
    ASSERT_EQ(S_OK, store->GetPendingOperation("PC1", opId, &read));
    ASSERT_NE(nullptr, read);
    EXPECT_STREQ("Launch calc.exe", read->description);
    store->FreePendingOperation(read);
}

struct ListOnAnotherThread {
    static DWORD WINAPI Run(LPVOID context)
    {
        auto* work = static_cast<ListOnAnotherThread*>(context);
        work->result = work->store->GetComputerList(&work->buffer, &work->size);
        return 0;
    }

    IComputerList2* store;
    BYTE* buffer = nullptr;
    long size = 0;
    HRESULT result = E_PENDING;
};

// A statement whose reading throws goes with its lock: the next thread's statement
// runs at once.
TEST_F(StoreOutOfMemory, AStatementThatThrowsLeavesTheStoreToOtherThreads)
{
    BYTE* buffer = nullptr;
    long size = 0;
    HRESULT result = S_OK;
    {
        FailingAllocations failing;
        result = store->GetComputerList(&buffer, &size);
    }
    ASSERT_EQ(E_OUTOFMEMORY, result);

    ListOnAnotherThread work{store};
    handles::KernelHandle thread(CreateThread(nullptr, 0, ListOnAnotherThread::Run, &work, 0, nullptr));
    ASSERT_TRUE(thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.get(), 10000));
    EXPECT_EQ(S_OK, work.result);
    store->FreeComputerList(work.buffer);
}

TEST_F(StoreOutOfMemory, ListsAnswerOutOfMemoryAndClearBufferAndSize)
{
    struct Case {
        const char* name;
        HRESULT (*list)(IComputerList2*, BYTE**, long*);
    };
    const Case cases[] = {
        {"operations", [](IComputerList2* s, BYTE** b, long* n) { return s->GetPendingOperationList("PC1", 0, b, n); }},
        {"computers", [](IComputerList2* s, BYTE** b, long* n) { return s->GetComputerList(b, n); }},
        {"schedules", [](IComputerList2* s, BYTE** b, long* n) { return s->GetDowntimeScheduleList("PC1", b, n); }},
    };
    for (const Case& c : cases) {
        BYTE* buffer = reinterpret_cast<BYTE*>(0x1);
        long size = 77;
        HRESULT result = S_OK;
        {
            FailingAllocations failing;
            result = c.list(store, &buffer, &size);
        }
        EXPECT_EQ(E_OUTOFMEMORY, result) << c.name;
        EXPECT_EQ(nullptr, buffer) << c.name;
        EXPECT_EQ(0, size) << c.name;
    }
}

} // namespace
