// Shared pieces of the snap-in host tests: the registry of this process redirected
// to keys of its own, copies of the sample snap-in registered as the console
// registers snap-ins, their configuration, their request log, a site that records
// what the host shows and adds, and a privilege server that answers as told.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "outside/IPrivilegeObject.h"
#include "console/snapins/SnapinHostSite.h"
#include "console/snapins/SnapinMgr.h"
#include "tests/support/FakeUser.h"
#include "tests/support/PrivilegeObjectStub.h"
#include "tests/support/RegistryRedirect.h"
#include "tests/support/TestSupport.h"

namespace snapin_test {

// The registry of the process redirected, so the fixed key paths of the host and of
// the sample snap-in land in keys of the test's own.
class RegistryRedirect : public vos_test::RegistryRedirect {
public:
    RegistryRedirect() : vos_test::RegistryRedirect("snapins") {}
};

struct AddedBand {
    std::string name;
    HWND child;
    SnapinRecord* record;
};

class RecordingSite : public SnapinHostSite {
public:
    IFileObjects* files = nullptr;
    IPrivilegeObject* privileges = nullptr;
    IVOSHelper* helper = nullptr;
    HWND frame = nullptr;
    HWND sideBar = nullptr;
    std::string group = "Default";
    // CreateFileObjects: the default (COM) when true, else a failure counted here.
    bool realServers = false;
    int creations = 0;
    std::vector<AddedBand> bands;
    std::vector<std::string> debugLines;
    // Answers the boxes the host shows, in the user's place, while the site lives.
    vos_test::FakeUser user;

    IFileObjects* FileObjects() override { return files; }
    IPrivilegeObject* PrivilegeObject() override { return privileges; }
    IVOSHelper* Helper() override { return helper; }
    HWND MainFrame() override { return frame; }
    HWND SideBarWindow() override { return sideBar; }
    bool AddSideBarBand(const char* name, HWND child, SnapinRecord* record) override;
    std::string CurrentGroup() override { return group; }
    HRESULT CreateFileObjects(IFileObjects** out) override;
    void DebugOutput(const char* text) override { debugLines.emplace_back(text); }
};

// A privilege server whose checks answer `answer` and are recorded.
class FakePrivileges : public vos_test::PrivilegeObjectStub {
public:
    HRESULT answer = S_OK;
    struct Check {
        LONG application, privilege, level, reserved;
    };
    std::vector<Check> checks;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CheckPrivilege(LONG application, LONG privilege, LONG level, LONG reserved) override
    {
        checks.push_back({application, privilege, level, reserved});
        return answer;
    }
};

// Copies of the sample snap-in in a folder of the test, registered under the
// (redirected) machine key, configured under the (redirected) user key, logging to
// one file of the test.
class SampleSnapins {
public:
    SampleSnapins();
    ~SampleSnapins();
    SampleSnapins(const SampleSnapins&) = delete;
    SampleSnapins& operator=(const SampleSnapins&) = delete;

    // Copies the DLL as <instance>.dll and registers it under a value named
    // valueName (the instance when empty). Its path.
    std::string Add(const std::string& instance, const std::string& valueName = "");
    // Registers a value with any data (a path that does not exist, say).
    void Register(const std::string& valueName, const std::string& data);
    void RegisterRaw(const std::string& valueName, const void* data, DWORD size);
    std::string PathOf(const std::string& instance) const { return folder_.file(instance + ".dll"); }
    std::string FolderPath() const { return folder_.path(); }

    void Set(const std::string& instance, const char* name, DWORD value);
    void SetText(const std::string& instance, const char* name, const std::string& value);
    void SetList(const std::string& instance, const char* name, const std::vector<std::string>& values);

    // The log lines written since the last call.
    std::vector<std::string> TakeLog();

private:
    vos_test::TempFolder folder_{"snapins"};
    std::string logPath_;
};

// A plain top-level window of this thread (a stand-in for the main frame or the
// side bar) whose WM_CLOSE runs a test's action.
class TestWindow {
public:
    explicit TestWindow(const char* title);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND handle() const { return window_; }
    std::string Title() const;
    // Called on WM_CLOSE (the window itself stays).
    void (*onClose)(void* context) = nullptr;
    void* closeContext = nullptr;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
};

std::vector<std::string> Lines(std::initializer_list<const char*> lines);

} // namespace snapin_test
