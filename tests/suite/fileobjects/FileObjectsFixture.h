// Shared set-up of the file-objects tests: the stand-in DLL registered in the test
// prefix through its own registrar, COM initialised on the test thread, the stand-in's
// settings redirected to a registry key of this process, and a fresh storage folder
// per test with a server object bound to it.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "handles/ComPtr.h"
#include "outside/IFileObjects.h"
#include "tests/support/TestSupport.h"

using FileObjectsPtr = handles::ComPtr<IFileObjects>;

// A new server object, not yet bound.
FileObjectsPtr CreateFileObjects();

// The process's settings key of the stand-in (HKCU subkey).
const vos_test::TestRegistryKey& SettingsKey();

void SetSettingNumber(const char* name, DWORD value);
void SetSettingText(const char* name, const std::string& value);
void DeleteSetting(const char* name);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& text);

class FileObjectsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // "FOLDER:" + folder + "\".
    std::string FolderLocation() const;
    // Binds server (server_ when none is named) to FolderLocation().
    void BindToFolder(IFileObjects* server = nullptr);
    IFileStorage* Storage();
    IGroupManager* Groups();

    std::unique_ptr<vos_test::TempFolder> folder_;
    FileObjectsPtr server_;
};
