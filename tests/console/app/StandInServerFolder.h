// Points the suite's file-objects stand-in at settings of the test: the settings
// key is named to this process, and to every program it starts, by the variable
// the stand-in reads, and one server name is served by a folder of the test.
// Clear the variable again in the test's tear-down.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "suite/fileobjects/StandInSettings.h"

#include "handles/WinHandles.h"
#include "tests/support/TestSupport.h"

namespace app_test {

inline void ServeServerFromFolder(const vos_test::TestRegistryKey& settings, const char* server,
                                  const std::string& folderPath)
{
    ASSERT_TRUE(SetEnvironmentVariableA(fileobjects::kSettingsKeyVariable, settings.subkey().c_str()));
    handles::RegKey servers;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(settings.handle(), fileobjects::kServersSubkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              servers.receive(), nullptr));
    const std::string folder = folderPath + "\\";
    RegSetValueExA(servers.get(), server, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>(folder.size() + 1));
}

} // namespace app_test
