// The console's registry values: binary reads and writes under its own keys, and
// texts read into fixed buffers that always come back NUL-terminated.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/app/RegistryValues.h"
#include "console/app/VOSApp.h"
#include "tests/support/FakeServers.h"

namespace {

using app_test::RegistryRedirect;

// One registry text case, read into an 8-byte buffer that is preset to "default" (7 characters
// plus NUL).
struct TextCase {
    const char* label;
    DWORD type;
    // An empty value that is present is stored with zero bytes; "absent" means no value is written
    // at all.
    std::vector<BYTE> stored; // empty + absent = no value
    bool absent;
    // Whether the read reports success. When it does not, the buffer must still hold "default".
    bool expectRead;
    std::string expectText; // what the 8-byte buffer holds afterwards
};

// Takes an explicit length so that embedded or missing NULs are stored exactly as written.
std::vector<BYTE> Bytes(const char* text, std::size_t n)
{
    return std::vector<BYTE>(text, text + n);
}

// Eight bytes fit but the last one is forced to NUL, so "abcdefgh" reads as "abcdefg". Nine bytes
// do not fit, so the read fails and leaves the buffer alone. The stored type does not matter:
// DWORD bytes read as text.
const TextCase kTextCases[] = {
    {"binary text with its NUL", REG_BINARY, Bytes("abc\0", 4), false, true, "abc"},
    {"binary text without NUL", REG_BINARY, Bytes("abcd", 4), false, true, "abcd"},
    {"text filling the buffer without NUL", REG_BINARY, Bytes("abcdefgh", 8), false, true, "abcdefg"},
    {"text larger than the buffer", REG_BINARY, Bytes("abcdefghi", 9), false, false, "default"},
    {"REG_SZ text", REG_SZ, Bytes("hi\0", 3), false, true, "hi"},
    {"REG_SZ stored without NUL", REG_SZ, Bytes("hey", 3), false, true, "hey"},
    {"number stored as DWORD", REG_DWORD, Bytes("DCBA", 4), false, true, "DCBA"},
    {"empty value", REG_BINARY, {}, false, true, ""},
    {"absent value", REG_BINARY, {}, true, false, "default"},
};

class RegistryValuesTest : public ::testing::Test {
protected:
    // Every test depends on the fixture's registry being ready before any value is set or read.
    void SetUp() override { ASSERT_TRUE(registry.ok()); }
    RegistryRedirect registry;
    CVOSApp app;
};

TEST_F(RegistryValuesTest, UserTextsAreAlwaysTerminatedInsideTheBuffer)
{
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.label);
        // The case label is also the value name, so each case uses its own value and earlier cases
        // cannot leak into later ones.
        if (!c.absent)
            registry.SetUserValue(c.label, c.type, c.stored.data(), static_cast<DWORD>(c.stored.size()));
        char buffer[8];
        // Copies all 8 bytes, including the NUL, so a failed read leaves a terminated "default".
        std::memcpy(buffer, "default", 8);
        EXPECT_EQ(c.expectRead, app.ReadUserText(c.label, buffer, sizeof buffer));
        EXPECT_EQ(c.expectText, std::string(buffer));
        // Nothing but zeros follows the text.
        for (std::size_t i = std::strlen(buffer); c.expectRead && i < sizeof buffer; ++i)
            EXPECT_EQ(0, buffer[i]) << "byte " << i;
    }
}

// Same table against the machine key. Only the text is checked here; the zero tail is not.
TEST_F(RegistryValuesTest, MachineTextsAreAlwaysTerminatedInsideTheBuffer)
{
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.label);
        if (!c.absent)
            registry.SetMachineValue(kMachineSettingsKey, c.label, c.type, c.stored.data(),
                                     static_cast<DWORD>(c.stored.size()));
        char buffer[8];
        std::memcpy(buffer, "default", 8);
        EXPECT_EQ(c.expectRead, app.ReadMachineText(c.label, buffer, sizeof buffer));
        EXPECT_EQ(c.expectText, std::string(buffer));
    }
}

TEST_F(RegistryValuesTest, BinaryReadZeroesTheBufferPastTheBytesRead)
{
    registry.SetUserValue("Short", REG_BINARY, "\x01\x02\x03", 3);
    BYTE buffer[8];
    // Filled with 0xEE, so any byte the read left untouched would show up in the comparison.
    std::memset(buffer, 0xEE, sizeof buffer);
    ASSERT_TRUE(app.ReadUserValue("Short", buffer, sizeof buffer));
    // A 3-byte value in an 8-byte buffer: the bytes are copied and the remaining 5 are zeroed.
    const BYTE expected[8] = {1, 2, 3, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, buffer, sizeof buffer));
}

TEST_F(RegistryValuesTest, ValueLargerThanTheBufferFailsAndKeepsTheCallersDefault)
{
    registry.SetUserValue("Long", REG_BINARY, "\x01\x02\x03\x04\x05", 5);
    DWORD value = 77;
    // Five bytes do not fit in a 4-byte DWORD, so the read fails and 77 stays.
    EXPECT_FALSE(app.ReadUserValue("Long", &value, sizeof value));
    EXPECT_EQ(77u, value);
}

TEST_F(RegistryValuesTest, MissingKeyOrValueFails)
{
    DWORD value = 5;
    EXPECT_FALSE(app.ReadUserValue("Nothing", &value, sizeof value));
    // "Language" has not been set here, so the machine read fails like the missing user value and
    // leaves 5 alone.
    EXPECT_FALSE(app.ReadMachineValue("Language", &value, sizeof value));
    EXPECT_EQ(5u, value);
}

TEST_F(RegistryValuesTest, WriteStoresExactlyTheGivenBytesAsBinary)
{
    const char group[] = "Sales";
    // sizeof includes the NUL, so 6 bytes are stored and read back exactly, as REG_BINARY.
    ASSERT_TRUE(app.WriteUserValue("LastGroup", group, sizeof group));
    std::vector<BYTE> data;
    DWORD type = 0;
    ASSERT_TRUE(registry.GetUserValue("LastGroup", &data, &type));
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
    EXPECT_EQ(std::vector<BYTE>(group, group + sizeof group), data);

    const DWORD number = 0x01020304;
    // A number round-trips as its raw 4 bytes through the same binary write and read.
    ASSERT_TRUE(app.WriteUserValue("DontAskRepl", &number, sizeof number));
    DWORD read = 0;
    ASSERT_TRUE(app.ReadUserValue("DontAskRepl", &read, sizeof read));
    EXPECT_EQ(number, read);
}

// The helpers on a key that does not exist yet: the write makes it, the value reads
// back whole as binary, and a removed value is absent (a second removal is no error).
TEST_F(RegistryValuesTest, BinaryValueUnderANewKeyReadsBackWholeAndGoesAgain)
{
    // The process id keeps concurrent runs from sharing, and finding already present, the same new
    // key.
    const std::string key = std::string(kUserSettingsKey) + "\\New-" + std::to_string(GetCurrentProcessId());
    const BYTE written[] = {'D', 'e', 'f', 'a', 'u', 'l', 't', 0};
    RegistryValueCopy copy;
    // The key does not exist yet, which reads as Absent, not as an error.
    ASSERT_EQ(RegistryRead::Absent, ReadRegistryWhole(HKEY_CURRENT_USER, key.c_str(), "LastGroup", copy));
    ASSERT_TRUE(WriteRegistryBinary(HKEY_CURRENT_USER, key.c_str(), "LastGroup", written, sizeof written));

    ASSERT_EQ(RegistryRead::Read, ReadRegistryWhole(HKEY_CURRENT_USER, key.c_str(), "LastGroup", copy));
    // The whole-value read also reports the stored type.
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), copy.type);
    EXPECT_EQ(std::vector<BYTE>(written, written + sizeof written), copy.data);
    BYTE read[sizeof written] = {};
    ASSERT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, key.c_str(), "LastGroup", read, sizeof read));
    EXPECT_EQ(0, std::memcmp(written, read, sizeof read));

    EXPECT_TRUE(DeleteRegistryValue(HKEY_CURRENT_USER, key.c_str(), "LastGroup"));
    EXPECT_EQ(RegistryRead::Absent, ReadRegistryWhole(HKEY_CURRENT_USER, key.c_str(), "LastGroup", copy));
    // Deleting a value that is already gone still returns true.
    EXPECT_TRUE(DeleteRegistryValue(HKEY_CURRENT_USER, key.c_str(), "LastGroup"));
}

TEST_F(RegistryValuesTest, MachineNumberReadsFromTheSuiteKey)
{
    const DWORD language = 3;
    // Stored as REG_DWORD; the read copies its 4 raw bytes into the caller's number.
    registry.SetMachineValue(kMachineSettingsKey, "Language", REG_DWORD, &language, sizeof language);
    DWORD read = 0;
    ASSERT_TRUE(app.ReadMachineValue("Language", &read, sizeof read));
    EXPECT_EQ(3u, read);
}

} // namespace
