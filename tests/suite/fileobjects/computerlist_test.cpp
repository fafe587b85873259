// The computer list the server hands out: the store of the location with its
// enumerations served from snapshots.
#include "tests/suite/fileobjects/FileObjectsFixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "complist/ComputerList.h"

namespace {

// The result each First or Next call gives once an enumeration has nothing more to hand out.
constexpr HRESULT kEnd = HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS);

class ComputerListTest : public FileObjectsTest {
protected:
    void SetUp() override
    {
        FileObjectsTest::SetUp();
        BindToFolder();
        // Every test starts from a bound server and its computer list for that folder.
        ASSERT_EQ(S_OK, server_->GetComputerList(&list_));
        ASSERT_NE(nullptr, list_);
    }

    // Walks a computer enumeration the way the console does.
    std::vector<std::string> Computers()
    {
        std::vector<std::string> names;
        long handle = 0;
        // A failed Begin yields a single marker entry instead of names, so the test's comparison
        // fails visibly.
        if (FAILED(list_->BeginComputers(&handle)))
            return {"<no begin>"};
        char buffer[260];
        // Stops at the first failing step, whether the end of the list or a too-small buffer, and
        // still ends the enumeration.
        for (HRESULT hr = list_->FirstComputer(handle, buffer, sizeof buffer); SUCCEEDED(hr);
             hr = list_->NextComputer(handle, buffer, sizeof buffer))
            names.push_back(buffer);
        EXPECT_EQ(S_OK, list_->EndComputers(handle));
        return names;
    }

    long AddOperation(const char* computer, const char* description, long status)
    {
        // Zero-initialised, so every field not set here goes in as zero.
        PendingOperation op{};
        op.app_id = 11;
        op.id = 7;
        std::string text = description;
        // description points into text, which lives until this function returns; the size counts
        // the terminating null.
        op.description = text.data();
        op.description_size = static_cast<long>(text.size() + 1);
        long id = 0;
        // Priority 0: stored only, not sent anywhere.
        EXPECT_EQ(S_OK, list_->AddPendingOperation(computer, &op, 0, &id));
        // New operations start at status 1, so only other statuses need an update:
        // AddOperation(..., 4) leaves the operation at status 4.
        if (status != 1) {
            EXPECT_EQ(S_OK, list_->UpdatePendingOperation(computer, id, status, S_OK, "done"));
        }
        return id;
    }

    IComputerList* list_ = nullptr;
};

TEST_F(ComputerListTest, EmptyListEndsAtOnceWithAFailure)
{
    long handle = 0;
    ASSERT_EQ(S_OK, list_->BeginComputers(&handle));
    char buffer[260] = "untouched";
    EXPECT_EQ(kEnd, list_->FirstComputer(handle, buffer, sizeof buffer));
    EXPECT_EQ(kEnd, list_->NextComputer(handle, buffer, sizeof buffer));
    EXPECT_EQ(S_OK, list_->EndComputers(handle));
    // After EndComputers the handle is gone: a second End and any further step give E_HANDLE.
    EXPECT_EQ(E_HANDLE, list_->EndComputers(handle));
    EXPECT_EQ(E_HANDLE, list_->FirstComputer(handle, buffer, sizeof buffer));

    // A computer without operations or schedules lists none; an unknown one has no list.
    ASSERT_EQ(S_OK, list_->AddComputer("EMPTYPC"));
    // A computer never added has no operation list, while an added one gives an enumeration that
    // ends at once.
    EXPECT_TRUE(FAILED(list_->BeginPendingOperations("NOBODY", 15, &handle)));
    ASSERT_EQ(S_OK, list_->BeginPendingOperations("EMPTYPC", 15, &handle));
    PendingOperation op{};
    EXPECT_EQ(kEnd, list_->FirstPendingOperation(handle, &op));
    EXPECT_EQ(S_OK, list_->EndPendingOperations(handle));
    ASSERT_EQ(S_OK, list_->BeginDowntimeSchedules("EMPTYPC", &handle));
    DowntimeSchedule schedule{};
    EXPECT_EQ(kEnd, list_->FirstDowntimeSchedule(handle, &schedule));
    EXPECT_EQ(S_OK, list_->EndDowntimeSchedules(handle));
}

TEST_F(ComputerListTest, TwoEnumerationsRunSideBySide)
{
    for (const char* name : {"ALPHA", "BRAVO", "CHARLIE"})
        ASSERT_EQ(S_OK, list_->AddComputer(name));
    long first = 0, second = 0;
    ASSERT_EQ(S_OK, list_->BeginComputers(&first));
    ASSERT_EQ(S_OK, list_->BeginComputers(&second));
    // Each Begin gets its own handle with its own cursor.
    EXPECT_NE(first, second);
    char a[260], b[260];
    ASSERT_EQ(S_OK, list_->FirstComputer(first, a, sizeof a));
    ASSERT_EQ(S_OK, list_->FirstComputer(second, b, sizeof b));
    EXPECT_STREQ(a, b);
    std::vector<std::string> viaFirst{a}, viaSecond{b};
    ASSERT_EQ(S_OK, list_->NextComputer(first, a, sizeof a));
    viaFirst.push_back(a);
    ASSERT_EQ(S_OK, list_->NextComputer(first, a, sizeof a));
    viaFirst.push_back(a);
    // After three names the first enumeration is at its end, while the second still stands after
    // its first name.
    EXPECT_EQ(kEnd, list_->NextComputer(first, a, sizeof a));
    EXPECT_EQ(S_OK, list_->EndComputers(first));
    // The second goes on where it stood.
    while (SUCCEEDED(list_->NextComputer(second, b, sizeof b)))
        viaSecond.push_back(b);
    EXPECT_EQ(S_OK, list_->EndComputers(second));
    EXPECT_EQ(3u, viaFirst.size());
    EXPECT_EQ(viaFirst, viaSecond);
    // First starts over.
    ASSERT_EQ(S_OK, list_->BeginComputers(&first));
    // Next on a fresh enumeration gives the first name, and FirstComputer then rewinds to it, so
    // both buffers hold the same name.
    ASSERT_EQ(S_OK, list_->NextComputer(first, a, sizeof a));
    ASSERT_EQ(S_OK, list_->FirstComputer(first, b, sizeof b));
    EXPECT_STREQ(a, b);
    EXPECT_EQ(S_OK, list_->EndComputers(first));
}

TEST_F(ComputerListTest, EnumerationIsASnapshotTakenAtBegin)
{
    ASSERT_EQ(S_OK, list_->AddComputer("EARLY"));
    long handle = 0;
    ASSERT_EQ(S_OK, list_->BeginComputers(&handle));
    // LATE comes after Begin, so this enumeration shows EARLY alone, while the new one made by
    // Computers() sees both.
    ASSERT_EQ(S_OK, list_->AddComputer("LATE"));
    char name[260];
    ASSERT_EQ(S_OK, list_->FirstComputer(handle, name, sizeof name));
    EXPECT_STREQ("EARLY", name);
    EXPECT_EQ(kEnd, list_->NextComputer(handle, name, sizeof name));
    EXPECT_EQ(S_OK, list_->EndComputers(handle));
    EXPECT_EQ(2u, Computers().size());
}

TEST_F(ComputerListTest, NestedOperationEnumerationsFilterByStatus)
{
    AddOperation("PC1", "first of one", 1);
    AddOperation("PC1", "second of one", 4);
    AddOperation("PC2", "only of two", 1);

    std::vector<std::string> seen;
    long computers = 0;
    ASSERT_EQ(S_OK, list_->BeginComputers(&computers));
    char name[260];
    for (HRESULT hr = list_->FirstComputer(computers, name, sizeof name); SUCCEEDED(hr);
         hr = list_->NextComputer(computers, name, sizeof name)) {
        // Mask 15 lists operations of every status used here, mask 1 only those at status 1: PC1's
        // second operation, at status 4, appears under 15 but not under 1.
        for (long mask : {15L, 1L}) {
            long ops = 0;
            ASSERT_EQ(S_OK, list_->BeginPendingOperations(name, mask, &ops));
            PendingOperation op;
            // Filling op with a non-zero byte pattern means a description left unwritten would not
            // read as null, so the checks below catch it.
            std::memset(&op, 0xCC, sizeof op);
            for (HRESULT step = list_->FirstPendingOperation(ops, &op); SUCCEEDED(step);
                 step = list_->NextPendingOperation(ops, &op)) {
                ASSERT_NE(nullptr, op.description);
                // description_size counts the terminating null, as AddOperation sent it.
                EXPECT_EQ(static_cast<long>(std::strlen(op.description) + 1), op.description_size);
                seen.push_back(std::string(name) + "/" + std::to_string(mask) + ": " + op.description + " status " +
                               std::to_string(op.status));
            }
            EXPECT_EQ(S_OK, list_->EndPendingOperations(ops));
        }
    }
    EXPECT_EQ(S_OK, list_->EndComputers(computers));
    // Computers come in the order added, and for each computer the full list precedes the filtered
    // one.
    EXPECT_EQ((std::vector<std::string>{
                  "PC1/15: first of one status 1",
                  "PC1/15: second of one status 4",
                  "PC1/1: first of one status 1",
                  "PC2/15: only of two status 1",
                  "PC2/1: only of two status 1",
              }),
              seen);
}

TEST_F(ComputerListTest, HandedOutTextsStayUntilEnd)
{
    AddOperation("PC1", "kept text", 1);
    long ops = 0;
    ASSERT_EQ(S_OK, list_->BeginPendingOperations("PC1", 15, &ops));
    PendingOperation op{};
    ASSERT_EQ(S_OK, list_->FirstPendingOperation(ops, &op));
    // The pointer handed out must stay readable until this enumeration ends, whatever happens in
    // between.
    const char* description = op.description;
    // Another enumeration and a change in between leave the first one's texts alone.
    long other = 0;
    ASSERT_EQ(S_OK, list_->BeginPendingOperations("PC1", 15, &other));
    EXPECT_EQ(S_OK, list_->EndPendingOperations(other));
    AddOperation("PC1", "another", 1);
    // The operation added after Begin is not in this snapshot, so the first one was the only
    // entry.
    EXPECT_EQ(kEnd, list_->NextPendingOperation(ops, &op));
    EXPECT_STREQ("kept text", description);
    EXPECT_EQ(S_OK, list_->EndPendingOperations(ops));
}

TEST_F(ComputerListTest, SchedulesAndSchemaItemsAreEnumerated)
{
    DowntimeSchedule schedule{};
    schedule.status = 1;
    schedule.recurrence = 2;
    schedule.recurrence_info = 65;
    std::string remarks = "weekend";
    schedule.remarks = remarks.data();
    // The size counts the terminating null; fields not set stay zero.
    schedule.remarks_size = static_cast<long>(remarks.size() + 1);
    long id = 0;
    ASSERT_EQ(S_OK, list_->AddDowntimeSchedule("PC5", &schedule, &id));

    long handle = 0;
    ASSERT_EQ(S_OK, list_->BeginDowntimeSchedules("PC5", &handle));
    DowntimeSchedule read{};
    ASSERT_EQ(S_OK, list_->FirstDowntimeSchedule(handle, &read));
    // The schedule read back carries the id AddDowntimeSchedule returned.
    EXPECT_EQ(id, read.down_id);
    EXPECT_EQ(65, read.recurrence_info);
    ASSERT_NE(nullptr, read.remarks);
    EXPECT_STREQ("weekend", read.remarks);
    EXPECT_EQ(kEnd, list_->NextDowntimeSchedule(handle, &read));
    // A handle of one kind is no handle of another.
    SchemaItem item{};
    // The handle came from BeginDowntimeSchedules, so schema and computer calls reject it with
    // E_HANDLE, and it stays open for EndDowntimeSchedules.
    EXPECT_EQ(E_HANDLE, list_->FirstSchemaItem(handle, &item));
    EXPECT_EQ(E_HANDLE, list_->EndComputers(handle));
    EXPECT_EQ(S_OK, list_->EndDowntimeSchedules(handle));

    SchemaItem own{};
    own.type = 1;
    own.id = 42;
    own.app_id = 11;
    std::strcpy(own.name, "Own operation");
    long schemaId = 0;
    ASSERT_EQ(S_OK, list_->SetSchemaItem(&own, &schemaId));
    ASSERT_EQ(S_OK, list_->BeginSchemaItems(&handle));
    std::vector<std::string> names;
    for (HRESULT hr = list_->FirstSchemaItem(handle, &item); SUCCEEDED(hr); hr = list_->NextSchemaItem(handle, &item))
        names.push_back(item.name);
    EXPECT_EQ(S_OK, list_->EndSchemaItems(handle));
    // Other schema items may be listed too, so only the presence of this one is checked.
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "Own operation"));
}

TEST_F(ComputerListTest, NameBufferTooSmallFails)
{
    ASSERT_EQ(S_OK, list_->AddComputer("LONGERNAME"));
    long handle = 0;
    ASSERT_EQ(S_OK, list_->BeginComputers(&handle));
    char small[4];
    // LONGERNAME needs 11 bytes with its null; four are too few, and the call fails rather than
    // handing out a cut name.
    EXPECT_TRUE(FAILED(list_->FirstComputer(handle, small, sizeof small)));
    EXPECT_EQ(S_OK, list_->EndComputers(handle));
}

TEST_F(ComputerListTest, ListOfAnEarlierBindingStaysUsable)
{
    ASSERT_EQ(S_OK, list_->AddComputer("FIRSTLOC"));
    vos_test::TempFolder other("fosecond");
    const std::string location = "FOLDER:" + other.path() + "\\";
    // Rebinds the same server to a second folder; the list taken before keeps reading the first
    // store.
    ASSERT_EQ(S_OK, server_->Initialize(location.c_str(), static_cast<DWORD>(location.size())));
    IComputerList* second = nullptr;
    ASSERT_EQ(S_OK, server_->GetComputerList(&second));
    EXPECT_NE(list_, second);
    // Computers() walks list_, which still belongs to the first binding.
    EXPECT_EQ(std::vector<std::string>{"FIRSTLOC"}, Computers());
    list_ = second;
    EXPECT_TRUE(Computers().empty());
    // Closing the store before the folder goes.
    server_.reset();
}

TEST_F(ComputerListTest, TheStoreLivesInTheLocation)
{
    ASSERT_EQ(S_OK, list_->AddComputer("STORED"));
    // The store is a file named complist.db inside the bound folder.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder_->file("complist.db").c_str()));
    // A second server object on the same location sees the same list.
    FileObjectsPtr other = CreateFileObjects();
    // ASSERT_NO_FATAL_FAILURE ends this test if an assertion inside BindToFolder failed.
    ASSERT_NO_FATAL_FAILURE(BindToFolder(other.get()));
    IComputerList* otherList = nullptr;
    ASSERT_EQ(S_OK, other->GetComputerList(&otherList));
    // Computers() now walks the second server object's list of the same folder.
    list_ = otherList;
    EXPECT_EQ(std::vector<std::string>{"STORED"}, Computers());
}

} // namespace
