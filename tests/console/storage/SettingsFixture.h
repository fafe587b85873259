// The base of the storage-location and replication tests: the registry redirected,
// the stand-in file-objects and privilege servers of the console bound to an "old"
// settings folder with its owner signed in, a "new" folder served to the server name
// "CENTRAL", the application object the settings windows take recording log lines,
// and every message
// box recorded (answered IDOK) instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <objbase.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/app/AppSeams.h"
#include "console/app/RegistryValues.h"
#include "console/app/StringResources.h"
#include "console/app/VOSApp.h"
#include "handles/ComPtr.h"
#include "handles/WinHandles.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"
#include "suite/fileobjects/StandInSettings.h"
#include "suite/privilege/IPrivilegeAdmin.h"
#include "suite/privilege/ScriptedAnswers.h"
#include "tests/support/FakeUser.h"
#include "tests/support/RegistryRedirect.h"
#include "tests/support/TestSupport.h"
#include "ui/CommonControls.h"
#include "ui/ResourceModule.h"

namespace admin_test {

inline constexpr char kOwner[] = "Admin";
inline constexpr char kOldPassword[] = "Old-Secret-41";
inline constexpr char kNewPassword[] = "New-Secret-77";
inline constexpr char kClerk[] = "Clerk";
inline constexpr char kClerkPassword[] = "clerk-pass-77";
inline constexpr char kServerName[] = "CENTRAL";
inline constexpr char kTitle[] = "Velmora Ostrelle";
inline constexpr char kStandInKey[] = "Software\\VOS Stand-ins\\FileObjects";

// Outside a scripted answer the privilege server's dialogs fail at once: a test
// never waits on a dialog nobody answers.
inline constexpr char kNoDialogs[] = "fail";

// The application object as the settings windows take it, its per-user values in
// the (redirected) registry; its log lines are kept, and one named write or every
// removal can be made to fail, and so can every read of one named value; the writes
// are counted. The servers are the fixture's: it never releases them.
class SettingsConsole : public CVOSApp {
public:
    explicit SettingsConsole(std::vector<std::string>& lines) : m_lines(lines) { SetNames(kTitle, ""); }

    void Log(const char* line) override { m_lines.push_back(line); }
    bool WriteUserValue(const char* name, const void* data, DWORD size) override
    {
        ++writes;
        if (failingWrite != nullptr && std::strcmp(name, failingWrite) == 0)
            return false;
        return CVOSApp::WriteUserValue(name, data, size);
    }
    bool DeleteUserValue(const char* name) override { return !failingDeletes && CVOSApp::DeleteUserValue(name); }
    bool ReadUserValue(const char* name, void* buffer, DWORD size) override
    {
        return !Unreadable(name) && CVOSApp::ReadUserValue(name, buffer, size);
    }
    RegistryRead ReadWholeUserValue(const char* name, RegistryValueCopy& value) override
    {
        return Unreadable(name) ? RegistryRead::Failed : CVOSApp::ReadWholeUserValue(name, value);
    }

    const char* failingWrite = nullptr;
    const char* failingRead = nullptr;
    bool failingDeletes = false;
    int writes = 0;

private:
    bool Unreadable(const char* name) const { return failingRead != nullptr && std::strcmp(name, failingRead) == 0; }

    std::vector<std::string>& m_lines;
};

// Answers the privilege server's dialogs for as long as it lives.
class ScriptedSignIn {
public:
    explicit ScriptedSignIn(const std::string& script)
    {
        SetEnvironmentVariableA(privilege::kScriptVariable, script.c_str());
    }
    ~ScriptedSignIn() { SetEnvironmentVariableA(privilege::kScriptVariable, kNoDialogs); }
};

inline std::string Ok(const char* user, const char* password)
{
    return std::string("ok:") + user + ":" + password;
}

// Writes a file whole, replacing what was there.
inline void WriteWholeFile(const std::string& path, const std::string& content)
{
    const handles::FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file) << path;
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
}

class SettingsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"));
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\privilege.dll"));
        ASSERT_TRUE(LoadLanguageModule((vos_test::BinFolder() + "\\qv6eng.dll").c_str()));
        ui::setResourceModule(StringSource().ModuleHandle());
        ui::initCommonControls();
    }

    void SetUp() override
    {
        ASSERT_TRUE(registry.ok());
        ASSERT_TRUE(apartment.emplace().entered());
        SetEnvironmentVariableA(fileobjects::kSettingsKeyVariable, nullptr);
        SetEnvironmentVariableA(privilege::kScriptVariable, kNoDialogs);

        // The new location as a server name.
        {
            handles::RegKey servers;
            ASSERT_EQ(ERROR_SUCCESS,
                      RegCreateKeyExA(HKEY_CURRENT_USER, (std::string(kStandInKey) + "\\Servers").c_str(), 0, nullptr,
                                      0, KEY_ALL_ACCESS, nullptr, servers.receive(), nullptr));
            const std::string folder = newFolder.path() + "\\";
            RegSetValueExA(servers.get(), kServerName, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                           static_cast<DWORD>(folder.size() + 1));
        }

        // The console on the old folder, its owner signed in.
        ASSERT_EQ(
            S_OK,
            CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects, files.receiveVoid()));
        ASSERT_EQ(S_OK, files->SetStorageType(kStorageLocalFolder));
        ASSERT_EQ(S_OK, files->SetLocation(OldLocation().c_str()));
        ASSERT_EQ(S_OK, files->Initialize(nullptr, 0));
        ASSERT_EQ(S_OK,
                  CoCreateInstance(CLSID_PrivilegeObject, nullptr, CLSCTX_INPROC_SERVER, IID_IPrivilegeObject,
                                   privileges.receiveVoid()));
        IFileStorage* storage = nullptr;
        ASSERT_EQ(S_OK, files->GetFileStorage(&storage));
        ASSERT_EQ(S_OK, privileges->Load(storage, kPrivilegeDataFile, 1));
        {
            ScriptedSignIn owner(Ok(kOwner, kOldPassword));
            char user[260] = "Admin";
            ASSERT_EQ(S_OK, privileges->SignIn(user, nullptr, "", nullptr));
        }

        services.UseServers(files.get(), privileges.get());
    }

    void TearDown() override
    {
        SetEnvironmentVariableA(privilege::kScriptVariable, nullptr);
        ResetAppSeams();
        // In this order, before the folders and the registry redirection go.
        privileges.reset();
        files.reset();
        apartment.reset();
    }

    std::string OldLocation() const { return oldFolder.path() + "\\"; }

    // Gives the clerk these levels of privilege 4 and signs the clerk in instead.
    void SignInClerkWith(LONG levels)
    {
        IPrivilegeAdmin* admin = nullptr;
        ASSERT_EQ(S_OK, privileges->QueryInterface(IID_IPrivilegeAdmin, reinterpret_cast<void**>(&admin)));
        ASSERT_EQ(S_OK, admin->AddUser(kClerk, kClerkPassword));
        ASSERT_EQ(S_OK, admin->SetGrant(kClerk, kConsoleApplicationId, 4, levels));
        admin->Release();
        ScriptedSignIn clerk(Ok(kClerk, kClerkPassword));
        char user[260] = "Clerk";
        ASSERT_EQ(S_OK, privileges->SignIn(user, nullptr, "", nullptr));
    }

    void SetUserNumber(const char* name, DWORD value)
    {
        ASSERT_TRUE(WriteRegistryBinary(HKEY_CURRENT_USER, kUserSettingsKey, name, &value, sizeof value));
    }

    void SetUserText(const char* name, const std::string& text)
    {
        ASSERT_TRUE(WriteRegistryBinary(HKEY_CURRENT_USER, kUserSettingsKey, name, text.c_str(),
                                        static_cast<DWORD>(text.size() + 1)));
    }

    // The raw bytes of a per-user value; "<absent>" when there is none.
    static std::string UserValue(const char* name)
    {
        char data[600] = {};
        DWORD size = sizeof data;
        handles::RegKey key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kUserSettingsKey, 0, KEY_READ, key.receive()) != ERROR_SUCCESS)
            return "<absent>";
        const LONG read = RegQueryValueExA(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
        return read == ERROR_SUCCESS ? std::string(data, size) : "<absent>";
    }

    static std::string Number(DWORD value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

    DWORD StoredType() const
    {
        DWORD type = 0;
        EXPECT_EQ(S_OK, files->GetStorageType(&type));
        return type;
    }

    std::string StoredLocation() const
    {
        char location[260] = {};
        EXPECT_EQ(S_OK, files->GetLocation(location, sizeof location));
        return location;
    }

    // Answers every box the windows show, in the user's place.
    vos_test::FakeUser fakeUser;
    vos_test::RegistryRedirect registry{"admin"};
    vos_test::TempFolder oldFolder{"old"};
    vos_test::TempFolder newFolder{"new"};
    std::optional<handles::ComApartment> apartment;
    handles::ComPtr<IFileObjects> files;
    handles::ComPtr<IPrivilegeObject> privileges;
    std::vector<std::string> logLines;
    SettingsConsole services{logLines};
};

} // namespace admin_test
