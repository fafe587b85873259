// The base of the export, import and copy tests: the stand-in file-objects server
// bound to a storage folder of the test, seen by the code under test through a
// server whose storage can fail single reads or writes and whose group list the
// test writes (the stand-in refuses the hostile names a real server might hand out).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "console/app/AppSeams.h"
#include "console/app/StringResources.h"
#include "handles/WinHandles.h"
#include "outside/IFileWriteAbort.h"
#include "outside/IPrivilegeObject.h"
#include "suite/privilege/ScriptedAnswers.h"
#include "tests/support/FakeUser.h"
#include "tests/support/FakeServers.h"
#include "tests/support/StandInStorageFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/ResourceModule.h"

namespace transfer_test {

// Forwards to the stand-in's storage; the read or write after the given count of
// successful ones fails, once, and onRead and onWrite run before each read and write. A read may be made
// to deliver less than asked, as a server that sends what it has at hand would. The
// size of every write asked for is kept, in order.
class FaultyStorage : public IFileStorage {
public:
    IFileStorage* inner = nullptr;
    int readsBeforeFailure = -1; // -1: never fails
    int writesBeforeFailure = -1;
    DWORD largestRead = 0; // 0: as much as asked
    std::function<void()> onRead;
    std::function<void()> onWrite;
    std::vector<DWORD> writeSizes;
    // Names served from another stored file, as a server that takes any name would.
    std::map<std::string, std::string> aliases;

    HRESULT STDMETHODCALLTYPE Reserved0() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Open(const char* name, DWORD access, HANDLE* handle) override
    {
        return inner->Open(Served(name), access, handle);
    }
    HRESULT STDMETHODCALLTYPE Read(HANDLE handle, void* buffer, DWORD size, DWORD* count) override
    {
        if (onRead)
            onRead();
        if (readsBeforeFailure == 0) {
            readsBeforeFailure = -1;
            return E_FAIL;
        }
        if (readsBeforeFailure > 0)
            --readsBeforeFailure;
        return inner->Read(handle, buffer, largestRead ? std::min(size, largestRead) : size, count);
    }
    HRESULT STDMETHODCALLTYPE Write(HANDLE handle, const void* data, DWORD size) override
    {
        writeSizes.push_back(size);
        if (onWrite)
            onWrite();
        if (writesBeforeFailure == 0) {
            writesBeforeFailure = -1;
            return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
        }
        if (writesBeforeFailure > 0)
            --writesBeforeFailure;
        return inner->Write(handle, data, size);
    }
    HRESULT STDMETHODCALLTYPE Close(HANDLE handle) override { return inner->Close(handle); }
    HRESULT STDMETHODCALLTYPE Delete(const char* name) override { return inner->Delete(name); }
    HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFileSize(const char* name, DWORD* size) override
    {
        return inner->GetFileSize(Served(name), size);
    }
    virtual ~FaultyStorage() = default;

private:
    const char* Served(const char* name) const
    {
        const auto alias = name ? aliases.find(name) : aliases.end();
        return alias == aliases.end() ? name : alias->second.c_str();
    }
};

// Hands the stand-in's abort the storage the faulty one stands for.
// A failing answer is given without passing the call on.
class AbortThroughFaulty : public app_test::StackUnknown<IFileWriteAbort> {
public:
    IFileWriteAbort* inner = nullptr;
    FaultyStorage* storage = nullptr;
    int calls = 0;
    HRESULT answer = S_OK;
    HRESULT STDMETHODCALLTYPE AbortWrite(IFileStorage*, HANDLE handle) override
    {
        ++calls;
        return FAILED(answer) ? answer : inner->AbortWrite(storage->inner, handle);
    }
};

class TransferFiles : public app_test::FakeFileObjects {
public:
    FaultyStorage storage;
    AbortThroughFaulty abort;
    bool offerAbort = true;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        *out = nullptr;
        if (!offerAbort || !IsEqualIID(iid, IID_IFileWriteAbort))
            return E_NOINTERFACE;
        *out = static_cast<IFileWriteAbort*>(&abort);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFileStorage(IFileStorage** out) override
    {
        *out = &storage;
        return S_OK;
    }
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Names of the files in folder, "*" for all.
inline std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const handles::FindHandle find(FindFirstFileA((folder + "\\*").c_str(), &found));
    if (!find)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(found.cFileName);
    } while (FindNextFileA(find.get(), &found));
    return names;
}

// Names of everything in folder, folders and hidden entries too, sorted.
inline std::vector<std::string> EntriesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const handles::FindHandle find(FindFirstFileA((folder + "\\*").c_str(), &found));
    if (!find)
        return names;
    do {
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
            names.emplace_back(found.cFileName);
    } while (FindNextFileA(find.get(), &found));
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the thread's messages until done() holds, at most timeoutMs.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }
    return true;
}

class TransferTest : public snapin_test::StandInStorageTest {
protected:
    TransferTest() : snapin_test::StandInStorageTest("xfer-storage"), local("xfer-local") {}

    static void SetUpTestSuite()
    {
        snapin_test::StandInStorageTest::SetUpTestSuite();
        // An imported console-user file is loaded by a scratch privilege object first.
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\privilege.dll"));
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        LoadLanguageModule((vos_test::BinFolder() + "\\qv6eng.dll").c_str());
        ui::setResourceModule(StringSource().ModuleHandle());
    }

    void SetUp() override
    {
        snapin_test::StandInStorageTest::SetUp();
        BindStorage();
        ASSERT_NE(nullptr, files);
        ASSERT_EQ(S_OK, files->GetFileStorage(&server.storage.inner));
        ASSERT_EQ(S_OK, files->QueryInterface(IID_IFileWriteAbort, reinterpret_cast<void**>(&standInAbort)));
        server.abort.inner = standInAbort;
        server.abort.storage = &server.storage;
        // The privilege server's dialogs fail at once unless a test answers them.
        SetEnvironmentVariableA(privilege::kScriptVariable, kNoDialogs);
    }

    void TearDown() override
    {
        SetEnvironmentVariableA(privilege::kScriptVariable, nullptr);
        ResetAppSeams();
        if (standInAbort)
            standInAbort->Release();
        snapin_test::StandInStorageTest::TearDown();
    }

    std::string StoragePath(const std::string& name) const { return storage.file(name); }

    static constexpr char kNoDialogs[] = "fail";

    // A fresh privilege server loaded from name of the storage (made when missing).
    IPrivilegeObject* PrivilegeServerOn(const char* name)
    {
        IPrivilegeObject* privileges = nullptr;
        EXPECT_EQ(S_OK,
                  CoCreateInstance(CLSID_PrivilegeObject, nullptr, CLSCTX_INPROC_SERVER, IID_IPrivilegeObject,
                                   reinterpret_cast<void**>(&privileges)));
        if (privileges) {
            EXPECT_EQ(S_OK, privileges->Load(server.storage.inner, name, 1));
        }
        return privileges;
    }

    // Signs user in to privileges with the privilege server's dialog answered; the
    // first sign-in to a file without users makes that user and writes the file.
    static HRESULT SignInAs(IPrivilegeObject* privileges, const std::string& user, const std::string& password)
    {
        SetEnvironmentVariableA(privilege::kScriptVariable, ("ok:" + user + ":" + password).c_str());
        char name[260] = {};
        lstrcpynA(name, user.c_str(), sizeof name);
        const HRESULT hr = privileges->SignIn(name, nullptr, "", nullptr);
        SetEnvironmentVariableA(privilege::kScriptVariable, kNoDialogs);
        return hr;
    }

    // The bytes of a console-user file whose first user is the one given, as the
    // privilege server writes it.
    std::string UsersFile(const std::string& user, const std::string& password)
    {
        constexpr char kScratch[] = "scratch-users.ad";
        IPrivilegeObject* privileges = PrivilegeServerOn(kScratch);
        if (!privileges)
            return {};
        EXPECT_EQ(S_OK, SignInAs(privileges, user, password));
        privileges->Release();
        const std::string bytes = ReadBytes(StoragePath(kScratch));
        DeleteFileA(StoragePath(kScratch).c_str());
        return bytes;
    }

    // Answers every box the windows show, in the user's place.
    vos_test::FakeUser fakeUser;
    vos_test::TempFolder local;
    TransferFiles server;
    IFileWriteAbort* standInAbort = nullptr;
};

} // namespace transfer_test
