// Unpacking the counted lists when memory runs out part-way: every allocation in turn
// fails once, and nothing that was taken before it stays behind.
//
// This program replaces the global allocator to make one chosen allocation fail and to
// count what is still allocated; it therefore holds only these tests.
#include "complist/FlatLists.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

long liveAllocations = 0;
long allocationsUntilFailure = -1; // -1: none fails

void* Allocate(size_t size)
{
    if (allocationsUntilFailure == 0) {
        allocationsUntilFailure = -1;
        throw std::bad_alloc();
    }
    if (allocationsUntilFailure > 0) {
        --allocationsUntilFailure;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    ++liveAllocations;
    return block;
}

void Release(void* block)
{
    if (block != nullptr) {
        --liveAllocations;
        std::free(block);
    }
}

} // namespace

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
    Release(block);
}
void operator delete[](void* block) noexcept
{
    Release(block);
}
void operator delete(void* block, size_t) noexcept
{
    Release(block);
}
void operator delete[](void* block, size_t) noexcept
{
    Release(block);
}

namespace {

// Two records, each with every counted part it can have.
std::vector<BYTE> PackedOperations()
{
    static char description[] = "Copy and run agent.exe";
    static char remarks[] = "Immediate execution failed";
    static BYTE data[] = {1, 2, 3, 4, 5};
    std::vector<PendingOperation> ops(2);
    for (PendingOperation& op : ops) {
        op.description = description;
        op.description_size = sizeof description;
        op.remarks = remarks;
        op.remarks_size = sizeof remarks;
        op.data = data;
        op.data_size = sizeof data;
    }
    BYTE* buffer = nullptr;
    long size = 0;
    EXPECT_EQ(S_OK, PackPendingOperationList(ops, &buffer, &size));
    std::vector<BYTE> packed(buffer, buffer + size);
    FreeFlatListBuffer(buffer);
    return packed;
}

std::vector<BYTE> PackedSchedules()
{
    static char remarks[] = "Backups on Sunday";
    std::vector<DowntimeSchedule> schedules(3);
    for (DowntimeSchedule& schedule : schedules) {
        schedule.remarks = remarks;
        schedule.remarks_size = sizeof remarks;
    }
    BYTE* buffer = nullptr;
    long size = 0;
    EXPECT_EQ(S_OK, PackDowntimeScheduleList(schedules, &buffer, &size));
    std::vector<BYTE> packed(buffer, buffer + size);
    FreeFlatListBuffer(buffer);
    return packed;
}

// Unpacks packed with the nth allocation failing, then empties the list; returns how
// many allocations of the attempt are still live, and the unpack's result.
template <typename Record>
long LeftAfterFailure(const std::vector<BYTE>& packed, long failing,
                      HRESULT (*unpack)(std::vector<Record>&, const BYTE*, long), void (*clear)(std::vector<Record>&),
                      HRESULT& result)
{
    const long before = liveAllocations;
    {
        std::vector<Record> records;
        allocationsUntilFailure = failing;
        result = unpack(records, packed.data(), static_cast<long>(packed.size()));
        allocationsUntilFailure = -1;
        clear(records);
    }
    return liveAllocations - before;
}

// Makes each allocation of the unpacking fail in turn; returns how many attempts
// ran out of memory. Every attempt must leave nothing allocated once the list is
// emptied, and the ones that did not run out must have succeeded.
template <typename Record>
int FailEachAllocationInTurn(const std::vector<BYTE>& packed,
                             HRESULT (*unpack)(std::vector<Record>&, const BYTE*, long),
                             void (*clear)(std::vector<Record>&))
{
    int failures = 0;
    for (long failing = 0; failing < 40; ++failing) {
        HRESULT result = S_OK;
        EXPECT_EQ(0, LeftAfterFailure(packed, failing, unpack, clear, result)) << "allocation " << failing;
        if (result == E_OUTOFMEMORY) {
            ++failures;
        } else {
            EXPECT_EQ(S_OK, result) << "allocation " << failing;
        }
    }
    return failures;
}

TEST(FlatListAllocation, OperationsUnpackedUntilMemoryRunsOutLeaveNothingBehind)
{
    // Two records of three parts each, and the list's own storage: every one of
    // those allocations was made to fail once.
    EXPECT_GE(FailEachAllocationInTurn(PackedOperations(), UnpackPendingOperationList, ClearPendingOperationList), 7);
}

TEST(FlatListAllocation, SchedulesUnpackedUntilMemoryRunsOutLeaveNothingBehind)
{
    EXPECT_GE(FailEachAllocationInTurn(PackedSchedules(), UnpackDowntimeScheduleList, ClearDowntimeScheduleList), 5);
}

} // namespace
