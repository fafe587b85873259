// Binary registry values round-trip in the test run's Wine prefix.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include "handles/WinHandles.h"

// The key path carries the process id, so concurrent runs write separate keys. Eight bytes, the
// trailing zero included, are written as REG_BINARY; the test then checks type, byte count and
// content.
TEST(RegistrySmoke, BinaryValueRoundTripsUnderTheUserKey)
{
    const std::string keyPath = "Software\\VOS-tests\\smoke-" + std::to_string(GetCurrentProcessId());
    handles::RegKey key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                              key.receive(), nullptr));
    const BYTE written[] = {'D', 'e', 'f', 'a', 'u', 'l', 't', 0};
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key.get(), "LastGroup", 0, REG_BINARY, written, sizeof written));

    BYTE read[32] = {};
    DWORD type = 0;
    // size goes in as the buffer capacity and comes back as the number of bytes stored.
    DWORD size = sizeof read;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key.get(), "LastGroup", nullptr, &type, read, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
    ASSERT_EQ(sizeof written, size);
    EXPECT_EQ(0, memcmp(written, read, size));

    // The handle is closed before the key is deleted, so the test leaves no handle open.
    key.reset();
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_CURRENT_USER, keyPath.c_str()));
}
