// The five flat list formats: exact bytes on every build, and unpacking that never
// reads past the buffer it is given.
#include "complist/FlatLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Owns a buffer from a pack function.
struct Packed {
    // Starts null with size -1 until a pack function fills both; the destructor hands the buffer
    // back through FreeFlatListBuffer even when an ASSERT leaves the test early.
    BYTE* buffer = nullptr;
    long size = -1;
    ~Packed() { FreeFlatListBuffer(buffer); }
    Bytes bytes() const { return Bytes(buffer, buffer + size); }
};

// Appends value as four bytes, lowest first, whatever the host's byte order; 0x80004005, for
// example, becomes 05 40 00 80.
void PutWord(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

// Copies the four bytes at offset with memcpy, so offsets such as 12 need no alignment; the caller
// keeps offset + 4 within bytes.
uint32_t WordAt(const Bytes& bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Appends only the characters the string holds, so a NUL goes in only where the std::string was
// built with an explicit length that includes one.
void PutText(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

char* HeapText(const char* text, size_t size)
{
    // The () zero-fills the block before the copy, and the caller frees it later through
    // FreePendingOperationFields.
    char* copy = reinterpret_cast<char*>(new BYTE[size]());
    std::memcpy(copy, text, size);
    return copy;
}

TEST(FlatLists, SchemaItemListIsTheRecordsOneAfterTheOther)
{
    SchemaItem item{};
    item.type = 1;
    item.schema_id = 7;
    item.id = 3;
    item.app_id = 4;
    item.flags = 8;
    std::strcpy(item.name, "Send message");
    std::strcpy(item.description, "Text to the user");
    Packed packed;
    ASSERT_EQ(S_OK, PackSchemaItemList({item, item}, &packed.buffer, &packed.size));
    // Each record packs to 372 bytes with no count word in front, so two records make 744 and the
    // second record starts at offset 372.
    ASSERT_EQ(2 * 372, packed.size);
    const Bytes bytes = packed.bytes();
    // The test expects type at offset 0, app_id at 12, the name's text from 20 and the
    // description's from 70; each text is compared together with its NUL.
    EXPECT_EQ(1u, WordAt(bytes, 0));
    EXPECT_EQ(4u, WordAt(bytes, 12));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 20, "Send message", 13));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 70, "Text to the user", 17));
    // The second copy of the record must repeat the first byte for byte.
    EXPECT_EQ(0, std::memcmp(bytes.data() + 372, bytes.data(), 372));

    std::vector<SchemaItem> items;
    ASSERT_EQ(S_OK, UnpackSchemaItemList(items, packed.buffer, packed.size));
    ASSERT_EQ(2u, items.size());
    // The unpacked record must equal the zero-initialized input in every byte, unused name and
    // description bytes included.
    EXPECT_EQ(0, std::memcmp(&items[1], &item, sizeof item));
}

TEST(FlatLists, SchemaItemListEmptyOrShortUnpacksToNothing)
{
    Packed packed;
    ASSERT_EQ(S_OK, PackSchemaItemList({}, &packed.buffer, &packed.size));
    EXPECT_EQ(0, packed.size);
    // Starts with one item, so the test shows that a short unpack still empties the list.
    std::vector<SchemaItem> items(1);
    // 371 bytes is one short of a record: the partial tail is dropped and S_OK is returned, not an
    // error.
    const Bytes partial(371, 0xAB);
    EXPECT_EQ(S_OK, UnpackSchemaItemList(items, partial.data(), 371));
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(S_OK, UnpackSchemaItemList(items, nullptr, 0));
    EXPECT_TRUE(items.empty());
}

TEST(FlatLists, ComputerNameListLeavesOutEmptyNames)
{
    Packed packed;
    // The empty middle name is left out. Each other name is followed by its NUL, and one more NUL
    // ends the list: 41 00 42 43 00 00.
    ASSERT_EQ(S_OK, PackComputerNameList({"A", "", "BC"}, &packed.buffer, &packed.size));
    EXPECT_EQ((Bytes{0x41, 0x00, 0x42, 0x43, 0x00, 0x00}), packed.bytes());
    std::vector<std::string> names;
    ASSERT_EQ(S_OK, UnpackComputerNameList(names, packed.buffer, packed.size));
    EXPECT_EQ((std::vector<std::string>{"A", "BC"}), names);

    Packed empty;
    ASSERT_EQ(S_OK, PackComputerNameList({}, &empty.buffer, &empty.size));
    // An empty list is the closing NUL alone.
    EXPECT_EQ((Bytes{0x00}), empty.bytes());
    ASSERT_EQ(S_OK, UnpackComputerNameList(names, empty.buffer, empty.size));
    EXPECT_TRUE(names.empty());
}

TEST(FlatLists, PendingOperationListKeepsTheThirtyTwoBitLayout)
{
    PendingOperation op{};
    op.op_id = 11;
    op.app_id = 4;
    op.id = 2;
    op.expire_date = {0x01020304, 0x05060708};
    op.description = const_cast<char*>("ab");
    op.description_size = 3;
    BYTE data[2] = {0xDE, 0xAD};
    op.data = data;
    op.data_size = 2;
    op.status = 1;
    op.result = static_cast<long>(0x80004005);
    op.last_update = {0x11111111, 0x22222222};
    Packed packed;
    ASSERT_EQ(S_OK, PackPendingOperationList({op}, &packed.buffer, &packed.size));
    // 71 = 4 (count) + 60 (fifteen header words) + 3 (description) + 1 (gap) + 0 (remarks) + 1
    // (gap) + 2 (data).
    ASSERT_EQ(71, packed.size);

    Bytes expected;
    PutWord(expected, 1);
    // The header words in order are op_id, app_id, id, expire_date low then high, a zero word,
    // data_size, a zero word, description_size, status, result, last_update low then high, a zero
    // word and remarks_size.
    for (uint32_t word :
         {11u, 4u, 2u, 0x01020304u, 0x05060708u, 0u, 2u, 0u, 3u, 1u, 0x80004005u, 0x11111111u, 0x22222222u, 0u, 0u}) {
        PutWord(expected, word);
    }
    // The description bytes as given, its own NUL included, since description_size is 3.
    PutText(expected, std::string("ab\0", 3));
    expected.push_back(0); // gap after the description
    expected.push_back(0); // gap after the (empty) remarks
    // The data follows the two gaps and has no gap of its own after it.
    expected.insert(expected.end(), {0xDE, 0xAD});
    EXPECT_EQ(expected, packed.bytes());

    std::vector<PendingOperation> ops;
    ASSERT_EQ(S_OK, UnpackPendingOperationList(ops, packed.buffer, packed.size));
    ASSERT_EQ(1u, ops.size());
    EXPECT_EQ(11, ops[0].op_id);
    EXPECT_EQ(3, ops[0].description_size);
    ASSERT_NE(nullptr, ops[0].description);
    // Four bytes are compared, so the copy is expected to hold a NUL past its three counted bytes.
    EXPECT_EQ(0, std::memcmp(ops[0].description, "ab\0\0", 4));
    // Remarks of size zero come back as a null pointer.
    EXPECT_EQ(nullptr, ops[0].remarks);
    EXPECT_EQ(0, ops[0].remarks_size);
    ASSERT_NE(nullptr, ops[0].data);
    EXPECT_EQ(2, ops[0].data_size);
    EXPECT_EQ(0, std::memcmp(ops[0].data, data, 2));
    EXPECT_EQ(0x22222222u, ops[0].last_update.dwHighDateTime);
    EXPECT_EQ(static_cast<long>(0x80004005), ops[0].result);
    ClearPendingOperationList(ops);
}

TEST(FlatLists, DowntimeScheduleListKeepsTheThirtyTwoBitLayout)
{
    DowntimeSchedule schedule{};
    schedule.down_id = 5;
    schedule.status = 1;
    schedule.start_date = {1, 2};
    schedule.expire_date = {0, 0};
    schedule.disable_time = {3, 4};
    schedule.enable_time = {5, 6};
    schedule.recurrence = 2;
    schedule.recurrence_info = 65;
    schedule.remarks = const_cast<char*>("hi");
    schedule.remarks_size = 3;
    Packed packed;
    ASSERT_EQ(S_OK, PackDowntimeScheduleList({schedule}, &packed.buffer, &packed.size));
    // 64 = 4 (count) + 56 (fourteen header words) + 3 (remarks) + 1 (gap).
    ASSERT_EQ(4 + 56 + 3 + 1, packed.size);
    Bytes expected;
    // Count 1, then down_id, status, the start, expire, disable and enable times each low then
    // high, recurrence, recurrence_info, a zero word and remarks_size.
    for (uint32_t word : {1u, 5u, 1u, 1u, 2u, 0u, 0u, 3u, 4u, 5u, 6u, 2u, 65u, 0u, 3u}) {
        PutWord(expected, word);
    }
    PutText(expected, std::string("hi\0\0", 4));
    EXPECT_EQ(expected, packed.bytes());

    std::vector<DowntimeSchedule> schedules;
    ASSERT_EQ(S_OK, UnpackDowntimeScheduleList(schedules, packed.buffer, packed.size));
    ASSERT_EQ(1u, schedules.size());
    EXPECT_EQ(65, schedules[0].recurrence_info);
    EXPECT_STREQ("hi", schedules[0].remarks);
    EXPECT_EQ(6u, schedules[0].enable_time.dwHighDateTime);
    ClearDowntimeScheduleList(schedules);
}

TEST(FlatLists, SysInfoMapOrdersValuesByKey)
{
    SysInfoMap map;
    // Key 3 is set before key 1, yet the expected bytes list key 1 first.
    map["PC1"][3] = "x";
    map["PC1"][1] = "";
    Packed packed;
    ASSERT_EQ(S_OK, PackSysInfoMap(map, &packed.buffer, &packed.size));
    // 35 = 4 (computer count) + 4 (name length 3) + 4 ('PC1' and its NUL) + 4 (value count 2) + 9
    // (key 1, length 0, NUL) + 10 (key 3, length 1, 'x' and NUL).
    ASSERT_EQ(35, packed.size);
    Bytes expected;
    PutWord(expected, 1);
    PutWord(expected, 3);
    PutText(expected, std::string("PC1\0", 4));
    PutWord(expected, 2);
    PutWord(expected, 1);
    // The empty text has length 0 but still gets its NUL byte below.
    PutWord(expected, 0);
    expected.push_back(0);
    PutWord(expected, 3);
    PutWord(expected, 1);
    PutText(expected, std::string("x\0", 2));
    EXPECT_EQ(expected, packed.bytes());

    SysInfoMap back;
    ASSERT_EQ(S_OK, UnpackSysInfoMap(back, packed.buffer, packed.size));
    EXPECT_EQ(map, back);
}

TEST(FlatLists, HeaderCopiesClearThePointers)
{
    PendingOperation op{};
    op.op_id = 9;
    // Every pointer is set to a non-null address that the copy must not carry over.
    op.data = reinterpret_cast<BYTE*>(&op);
    op.description = reinterpret_cast<char*>(&op);
    op.remarks = reinterpret_cast<char*>(&op);
    op.remarks_size = 4;
    PendingOperation copy{};
    CopyPendingOperationHeader(op, copy);
    EXPECT_EQ(9, copy.op_id);
    // Sizes are copied as they stand even though the pointers they describe come out null.
    EXPECT_EQ(4, copy.remarks_size);
    EXPECT_EQ(nullptr, copy.data);
    EXPECT_EQ(nullptr, copy.description);
    EXPECT_EQ(nullptr, copy.remarks);

    DowntimeSchedule schedule{};
    schedule.recurrence = 2;
    schedule.remarks = reinterpret_cast<char*>(&schedule);
    DowntimeSchedule scheduleCopy{};
    CopyDowntimeScheduleHeader(schedule, scheduleCopy);
    EXPECT_EQ(2, scheduleCopy.recurrence);
    EXPECT_EQ(nullptr, scheduleCopy.remarks);
}

// One pending operation with a description of 3 and data of 2, packed by hand so
// the table below can break one field at a time.
Bytes OneOperation(uint32_t count, int32_t descriptionSize, int32_t remarksSize, int32_t dataSize)
{
    // Same 71-byte shape as the layout test, with the count and the three size words taken from
    // the arguments. The sizes are written raw, so -2 lands as 0xFFFFFFFE. The text is always 3
    // description bytes, a gap, no remarks, a gap and 2 data bytes.
    Bytes bytes;
    PutWord(bytes, count);
    for (uint32_t word : {1u, 4u, 2u, 0u, 0u, 0u}) {
        PutWord(bytes, word);
    }
    PutWord(bytes, static_cast<uint32_t>(dataSize));
    PutWord(bytes, 0);
    PutWord(bytes, static_cast<uint32_t>(descriptionSize));
    for (uint32_t word : {1u, 0u, 0u, 0u, 0u}) {
        PutWord(bytes, word);
    }
    PutWord(bytes, static_cast<uint32_t>(remarksSize));
    PutText(bytes, std::string("ab\0\0", 4));
    bytes.push_back(0);
    bytes.insert(bytes.end(), {0xDE, 0xAD});
    return bytes;
}

// Sixty-four bytes: the count, thirteen zero header words, the remarks size, then 'hi', its NUL
// and the gap.
Bytes OneSchedule(uint32_t count, int32_t remarksSize)
{
    Bytes bytes;
    PutWord(bytes, count);
    for (int i = 0; i < 13; ++i) {
        PutWord(bytes, 0);
    }
    PutWord(bytes, static_cast<uint32_t>(remarksSize));
    PutText(bytes, std::string("hi\0\0", 4));
    return bytes;
}

// LONG_MIN marks "use the length of bytes"; no case needs it as a real size, since the negative
// case uses -4.
constexpr long kWholeBuffer = LONG_MIN;

struct MalformedCase {
    const char* what;
    Bytes bytes;
    long size; // kWholeBuffer: the size of bytes
    bool nullBuffer;
};

// Lets GoogleTest name a failing case by its what text instead of printing the whole byte vector.
void PrintTo(const MalformedCase& c, std::ostream* out)
{
    *out << c.what;
}

class MalformedOperations : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedOperations, AreRefusedWithoutReadingPastTheEnd)
{
    const MalformedCase& c = GetParam();
    // An exact-size heap copy, so a read past the end lands outside the block.
    const long size = c.size == kWholeBuffer ? static_cast<long>(c.bytes.size()) : c.size;
    // max turns the -4 case into an empty copy, and min stops a stated size larger than the bytes
    // from copying past the vector. In the count-2 case, 100 is passed while the copy holds 71
    // bytes.
    std::vector<BYTE> exact(c.bytes.begin(), c.bytes.begin() + std::min<size_t>(c.bytes.size(), std::max(size, 0L)));
    const BYTE* buffer = c.nullBuffer ? nullptr : exact.data();
    std::vector<PendingOperation> ops;
    // Each case must fail as invalid and leave the list empty.
    EXPECT_EQ(E_INVALIDARG, UnpackPendingOperationList(ops, buffer, size));
    EXPECT_TRUE(ops.empty());
}

// A pending record needs at least 62 bytes (the 60-byte header and two gaps), so count 2 needs 128
// and 100 fails on the count alone. A billion records times 60 bytes exceeds 32 bits. 0x7FFFFFF0
// probes an offset plus size that would wrap. 4 + 60 + 3 ends just before the gap after the
// description. 131 is the whole first record plus a second header with no room for its gaps.
INSTANTIATE_TEST_SUITE_P(
    FlatLists, MalformedOperations,
    testing::Values(MalformedCase{"size of 2", Bytes{1, 0}, kWholeBuffer, false},
                    MalformedCase{"count 2 in 100 bytes", OneOperation(2, 3, 0, 2), 100, false},
                    MalformedCase{"count of a billion", OneOperation(0x40000000, 3, 0, 2), kWholeBuffer, false},
                    MalformedCase{"description past the end", OneOperation(1, 300, 0, 2), kWholeBuffer, false},
                    MalformedCase{"negative description size", OneOperation(1, -2, 0, 2), kWholeBuffer, false},
                    MalformedCase{"remarks past the end", OneOperation(1, 3, 0x7FFFFFF0, 2), kWholeBuffer, false},
                    MalformedCase{"data past the end", OneOperation(1, 3, 0, 3), kWholeBuffer, false},
                    MalformedCase{"negative data size", OneOperation(1, 3, 0, -1), kWholeBuffer, false},
                    MalformedCase{"gap missing at the end", OneOperation(1, 3, 0, 0), 4 + 60 + 3, false},
                    MalformedCase{"second record missing", OneOperation(2, 3, 0, 2), 4 + 60 + 3 + 1 + 1 + 2 + 60,
                                  false},
                    MalformedCase{"null buffer with a size", Bytes{}, 64, true},
                    MalformedCase{"negative size", Bytes{0, 0, 0, 0}, -4, false}));

class MalformedSchedules : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedSchedules, AreRefusedWithoutReadingPastTheEnd)
{
    const MalformedCase& c = GetParam();
    const long size = c.size == kWholeBuffer ? static_cast<long>(c.bytes.size()) : c.size;
    std::vector<BYTE> exact(c.bytes.begin(), c.bytes.begin() + std::min<size_t>(c.bytes.size(), std::max(size, 0L)));
    std::vector<DowntimeSchedule> schedules;
    EXPECT_EQ(E_INVALIDARG, UnpackDowntimeScheduleList(schedules, c.nullBuffer ? nullptr : exact.data(), size));
    EXPECT_TRUE(schedules.empty());
}

// A schedule needs at least 57 bytes (the 56-byte header and one gap), so count 2 needs 118 and
// 100 is refused. Remarks of 40 outrun the four text bytes, and 4 + 56 + 3 cuts off the gap after
// the remarks.
INSTANTIATE_TEST_SUITE_P(FlatLists, MalformedSchedules,
                         testing::Values(MalformedCase{"size of 3", Bytes{1, 0, 0}, kWholeBuffer, false},
                                         MalformedCase{"count 2 in 100 bytes", OneSchedule(2, 3), 100, false},
                                         MalformedCase{"remarks past the end", OneSchedule(1, 40), kWholeBuffer, false},
                                         MalformedCase{"negative remarks size", OneSchedule(1, -1), kWholeBuffer,
                                                       false},
                                         MalformedCase{"gap missing", OneSchedule(1, 3), 4 + 56 + 3, false},
                                         MalformedCase{"null buffer with a size", Bytes{}, 60, true}));

TEST(FlatLists, CountedListsOfSizeZeroOrNegativeCountAreEmpty)
{
    std::vector<PendingOperation> ops;
    EXPECT_EQ(S_OK, UnpackPendingOperationList(ops, nullptr, 0));
    EXPECT_TRUE(ops.empty());
    Bytes negative;
    // 0xFFFFFFFF read as a signed count is -1, and the tests below expect it to unpack to an empty
    // list with S_OK, not an error.
    PutWord(negative, 0xFFFFFFFF);
    EXPECT_EQ(S_OK, UnpackPendingOperationList(ops, negative.data(), 4));
    EXPECT_TRUE(ops.empty());
    std::vector<DowntimeSchedule> schedules;
    EXPECT_EQ(S_OK, UnpackDowntimeScheduleList(schedules, nullptr, 0));
    EXPECT_EQ(S_OK, UnpackDowntimeScheduleList(schedules, negative.data(), 4));
    EXPECT_TRUE(schedules.empty());
}

struct MalformedNames {
    const char* what;
    Bytes bytes;
};

TEST(FlatLists, ComputerNamesWithoutTheirNulAreRefused)
{
    const MalformedNames cases[] = {
        {"one name, no NUL", Bytes{'P', 'C'}},
        {"second name runs off", Bytes{'A', 0, 'B', 'C'}},
    };
    for (const MalformedNames& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of exactly the case's length, with no NUL beyond it that a scan could stop at.
        std::vector<BYTE> exact = c.bytes;
        std::vector<std::string> names;
        EXPECT_EQ(E_INVALIDARG, UnpackComputerNameList(names, exact.data(), static_cast<long>(exact.size())));
        EXPECT_TRUE(names.empty());
    }
    std::vector<std::string> names;
    // A null buffer with a positive size is refused for computer names and schema items alike.
    EXPECT_EQ(E_INVALIDARG, UnpackComputerNameList(names, nullptr, 5));
    std::vector<SchemaItem> items;
    EXPECT_EQ(E_INVALIDARG, UnpackSchemaItemList(items, nullptr, 372));
}

TEST(FlatLists, SysInfoMapsThatRunOffTheEndAreRefused)
{
    // Builds one computer: count, name length, name bytes, value count and, only when values is
    // nonzero, one value with key 1, its text length and its text. As in the layout test, the
    // length words leave out the NUL that must follow.
    auto map = [](uint32_t computers, uint32_t nameLength, const std::string& name, uint32_t values,
                  uint32_t textLength, const std::string& text) {
        Bytes bytes;
        PutWord(bytes, computers);
        PutWord(bytes, nameLength);
        PutText(bytes, name);
        PutWord(bytes, values);
        if (values != 0) {
            PutWord(bytes, 1);
            PutWord(bytes, textLength);
            PutText(bytes, text);
        }
        return bytes;
    };
    // With length 2, 'PCX' puts X where the name's NUL belongs, and the very large computer and
    // value counts cannot fit the bytes that follow.
    const MalformedNames cases[] = {
        {"no count", Bytes{1, 0}},
        {"name length past the end", map(1, 200, std::string("PC\0", 3), 0, 0, "")},
        {"name without its NUL", map(1, 2, "PCX", 0, 0, "")},
        {"text length past the end", map(1, 2, std::string("PC\0", 3), 1, 100, std::string("x\0", 2))},
        {"text without its NUL", map(1, 2, std::string("PC\0", 3), 1, 1, "xy")},
        {"more computers than bytes", map(0xFFFFFFFF, 2, std::string("PC\0", 3), 0, 0, "")},
        {"more values than bytes", map(1, 2, std::string("PC\0", 3), 0xFFFFFFF, 1, std::string("x\0", 2))},
    };
    for (const MalformedNames& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> exact = c.bytes;
        SysInfoMap result;
        EXPECT_EQ(E_INVALIDARG, UnpackSysInfoMap(result, exact.data(), static_cast<long>(exact.size())));
        EXPECT_TRUE(result.empty());
    }
    SysInfoMap result;
    EXPECT_EQ(E_INVALIDARG, UnpackSysInfoMap(result, nullptr, 8));
}

TEST(FlatLists, UnpackedTextsOwnTheirCopies)
{
    PendingOperation op{};
    op.description = HeapText("abc", 4);
    op.description_size = 4;
    op.remarks = HeapText("r", 2);
    op.remarks_size = 2;
    Packed packed;
    ASSERT_EQ(S_OK, PackPendingOperationList({op}, &packed.buffer, &packed.size));
    std::vector<PendingOperation> ops;
    ASSERT_EQ(S_OK, UnpackPendingOperationList(ops, packed.buffer, packed.size));
    // Frees the originals before the checks, so the unpacked strings must live in memory of their
    // own.
    FreePendingOperationFields(op);
    ASSERT_EQ(1u, ops.size());
    EXPECT_STREQ("abc", ops[0].description);
    EXPECT_STREQ("r", ops[0].remarks);
    // Unpacking again into the same list releases the first copies.
    ASSERT_EQ(S_OK, UnpackPendingOperationList(ops, packed.buffer, packed.size));
    // Still one record, so the second unpack replaced the list's contents instead of appending to
    // them.
    EXPECT_EQ(1u, ops.size());
    ClearPendingOperationList(ops);
    EXPECT_TRUE(ops.empty());
}

} // namespace
