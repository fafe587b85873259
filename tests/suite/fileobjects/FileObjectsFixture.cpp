/*
 * Registers the file-objects COM server once per test program: its DLL is registered from the
 * binary folder, a single-threaded apartment is entered on the test thread, and a registry key for
 * this process is made and its subkey name published in the VOS_FILEOBJECTS_KEY environment
 * variable. Free functions create server objects through COM and read or write values under that
 * key, or whole files on disk. Each FileObjectsTest makes a fresh temporary folder and an unbound
 * server object; tests bind it with BindToFolder. Tear-down drops the server before its folder,
 * and the environment deletes the key before leaving the apartment.
 */
#include "tests/suite/fileobjects/FileObjectsFixture.h"

#include "handles/ComPtr.h"
#include "handles/WinHandles.h"
#include "outside/FileObjectsClsid.h"

#include <optional>

namespace {

// Owned by the environment and set only between its SetUp and TearDown, so the setting helpers
// below must run inside tests.
vos_test::TestRegistryKey* g_key = nullptr;

class FileObjectsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Registration comes first so that the CoCreateInstance calls made by the tests can find
        // the class.
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"));
        // emplace builds the apartment in place; if entered() reports false the environment stops
        // here and no key is made.
        ASSERT_TRUE(apartment_.emplace(COINIT_APARTMENTTHREADED).entered());
        g_key = new vos_test::TestRegistryKey("fileobjects");
        // The subkey name goes into this process's environment, where code running in the process
        // can look it up.
        ASSERT_TRUE(SetEnvironmentVariableA("VOS_FILEOBJECTS_KEY", g_key->subkey().c_str()));
    }
    void TearDown() override
    {
        // The key goes before the apartment is left, the reverse of the order SetUp built them in.
        delete g_key;
        g_key = nullptr;
        apartment_.reset();
    }

private:
    std::optional<handles::ComApartment> apartment_;
};

// Registering during static initialisation puts the environment in place before the tests run;
// gtest takes ownership of the object.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new FileObjectsEnvironment);

} // namespace

FileObjectsPtr CreateFileObjects()
{
    IFileObjects* created = nullptr;
    // In-process only, so the object comes from the DLL registered by the environment.
    const HRESULT hr = CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                                        reinterpret_cast<void**>(&created));
    // A failure is recorded but not fatal; SetUp's ASSERT_TRUE(server_) is what stops a test whose
    // server could not be made.
    EXPECT_EQ(S_OK, hr);
    return FileObjectsPtr(created);
}

const vos_test::TestRegistryKey& SettingsKey()
{
    return *g_key;
}

void SetSettingNumber(const char* name, DWORD value)
{
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(g_key->handle(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
}

void SetSettingText(const char* name, const std::string& value)
{
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(g_key->handle(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)));
}

void DeleteSetting(const char* name)
{
    // The result is ignored, so deleting a setting that is absent passes silently.
    RegDeleteValueA(g_key->handle(), name);
}

std::string ReadWholeFile(const std::string& path)
{
    const handles::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
    // A file that cannot be opened reads as the text "<missing>", so tests compare it like any
    // other content.
    if (!file)
        return "<missing>";
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    // Reads 4096 bytes at a time until ReadFile fails or reports zero bytes, which marks the end
    // of the file.
    while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got)
        text.append(buffer, got);
    return text;
}

void WriteWholeFile(const std::string& path, const std::string& text)
{
    // CREATE_ALWAYS empties an existing file, and no other opener may share it while it is
    // written.
    const handles::FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file.valid()) << path;
    DWORD put = 0;
    ASSERT_TRUE(WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &put, nullptr));
}

void FileObjectsTest::SetUp()
{
    // Every test gets its own empty folder, so stores never carry over between tests.
    folder_ = std::make_unique<vos_test::TempFolder>("fostore");
    server_ = CreateFileObjects();
    ASSERT_TRUE(server_);
}

void FileObjectsTest::TearDown()
{
    // The server goes first, so it lets go of anything in the folder before the folder is removed.
    server_.reset();
    folder_.reset();
}

std::string FileObjectsTest::FolderLocation() const
{
    return "FOLDER:" + folder_->path() + "\\";
}

void FileObjectsTest::BindToFolder(IFileObjects* server)
{
    // A null argument binds the fixture's own server.
    if (!server)
        server = server_.get();
    const std::string location = FolderLocation();
    // The length passed excludes the terminating null.
    ASSERT_EQ(S_OK, server->Initialize(location.c_str(), static_cast<DWORD>(location.size())));
}

IFileStorage* FileObjectsTest::Storage()
{
    IFileStorage* storage = nullptr;
    EXPECT_EQ(S_OK, server_->GetFileStorage(&storage));
    return storage;
}

IGroupManager* FileObjectsTest::Groups()
{
    IGroupManager* groups = nullptr;
    EXPECT_EQ(S_OK, server_->GetGroupManager(&groups));
    return groups;
}
