// The Group Manager opened modeless over the stand-in file-objects server, bound to
// a storage folder of the test whose group data the test writes first, with a
// privilege server that grants the levels the test sets and message boxes that are
// recorded and answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <objbase.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/groups/GroupMgrDlg.h"
#include "handles/ComPtr.h"
#include "console/app/AppSeams.h"
#include "console/app/ConsolePrivileges.h"
#include "handles/WinHandles.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "outside/IGroupManager.h"
#include "tests/support/LanguageModuleFixture.h"
#include "tests/support/FakeUser.h"
#include "tests/support/FakeConsole.h"
#include "tests/support/PrivilegeObjectStub.h"
#include "tests/support/RegistryRedirect.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestWindows.h"
#include "tests/support/UserInput.h"

namespace admin_test {

// Grants each privilege of application 10 up to the level set for it.
class LevelPrivileges : public vos_test::PrivilegeObjectStub {
public:
    LONG groupsLevel = PrivilegeModify;
    LONG ldapLevel = PrivilegeModify;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CheckPrivilege(LONG application, LONG privilege, LONG level, LONG) override
    {
        const LONG granted = privilege == kPrivGroups ? groupsLevel
            : privilege == kPrivChangeLdapServer      ? ldapLevel
                                                      : 0;
        return application == 10 && level <= granted ? S_OK : E_ACCESSDENIED;
    }
};

// Works a dialog that the window opens modally, as a user would once it shows: a
// hook sees the dialog of that caption made and posts the action to the test's own
// window, which runs it inside the dialog's modal loop. The action ends the dialog.
class ModalAction {
public:
    static constexpr UINT kRunMessage = WM_APP + 60;

    ModalAction(ui_test::LambdaWindow& owner, const char* caption, std::function<void(HWND)> action) : m_owner(owner)
    {
        s_caption = caption;
        s_target = owner.handle();
        s_runs = 0;
        owner.handler = [action](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
            if (msg != kRunMessage)
                return false;
            ++s_runs;
            action(reinterpret_cast<HWND>(wParam));
            result = 0;
            return true;
        };
        m_hook.reset(SetWindowsHookExA(WH_CBT, &Cbt, nullptr, GetCurrentThreadId()));
    }
    ~ModalAction()
    {
        m_hook.reset();
        m_owner.handler = nullptr;
    }
    ModalAction(const ModalAction&) = delete;
    ModalAction& operator=(const ModalAction&) = delete;

    // How many times the dialog appeared and was worked.
    static int Runs() { return s_runs; }

private:
    static LRESULT CALLBACK Cbt(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND) {
            const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
            if (create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName) &&
                lstrcmpA(create->lpszName, s_caption) == 0)
                PostMessageA(s_target, kRunMessage, wParam, 0);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    ui_test::LambdaWindow& m_owner;
    handles::Hook m_hook;
    static inline const char* s_caption = "";
    static inline HWND s_target = nullptr;
    static inline int s_runs = 0;
};

class GroupManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"));
        UseLanguageModule();
    }

    void SetUp() override
    {
        ASSERT_TRUE(registry.ok());
        ASSERT_TRUE(apartment.emplace().entered());
        ASSERT_NE(nullptr, ui_test::createTopLevel(owner, 800, 600));
    }

    void TearDown() override
    {
        dialog.reset();
        ResetAppSeams();
        if (files)
            files->Release();
        apartment.reset();
    }

    // Group data of the location, one record a line as the stand-in keeps it.
    void WriteGroupData(const std::vector<std::string>& lines)
    {
        std::ofstream out(storage.file("fogroups.dat"), std::ios::binary);
        out << "VOSGROUPS\t1\r\n";
        for (const auto& line : lines)
            out << line << "\r\n";
    }

    void WriteFile(const std::string& name, const std::string& text)
    {
        std::ofstream out(storage.file(name), std::ios::binary);
        out << text;
    }

    std::string ReadFile(const std::string& name)
    {
        std::ifstream in(storage.file(name), std::ios::binary);
        if (!in)
            return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void Bind()
    {
        ASSERT_EQ(S_OK,
                  CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                                   reinterpret_cast<void**>(&files)));
        const std::string location = std::string(kFolderLocationPrefix) + storage.path() + "\\";
        ASSERT_EQ(S_OK, files->Initialize(location.c_str(), static_cast<DWORD>(location.size())));
        ASSERT_EQ(S_OK, files->GetGroupManager(&groups));
        console.files = files;
    }

    // The snap-ins' settings-file names as the test sets them now.
    GroupSettingsFiles::SpecSource Specs()
    {
        return [this] { return specs; };
    }

    // Binds, opens the window modeless and fills the trees.
    void Open()
    {
        if (files == nullptr)
            Bind();
        ASSERT_FALSE(HasFatalFailure());
        dialog = std::make_unique<CGroupMgrDlg>(console, Specs());
        ASSERT_NE(nullptr, dialog->CreateModeless(owner.handle()));
        // The load the opening posted would otherwise come at the test's first pump
        // and fill the trees anew under the item handles the test holds.
        MSG posted;
        PeekMessageA(&posted, dialog->handle(), kLoadTreesMessage, kLoadTreesMessage, PM_REMOVE);
        dialog->OnLoadTrees();
    }

    const ui::TreeViewCtrl& Tree() { return dialog->GroupsTree(); }

    HTREEITEM Group(const std::string& name)
    {
        HTREEITEM item = dialog->FindGroupItem(name);
        EXPECT_NE(nullptr, item) << name;
        return item;
    }

    // The group names under the root, in the tree's order.
    std::vector<std::string> GroupItems()
    {
        std::vector<std::string> names;
        for (HTREEITEM item = Tree().child(Tree().root()); item != nullptr; item = Tree().nextSibling(item))
            names.push_back(Tree().itemText(item));
        return names;
    }

    // The children of a group's folder after expanding it.
    std::vector<std::string> Members(const std::string& group, bool users)
    {
        HTREEITEM folder = Tree().child(Group(group));
        if (!users)
            folder = Tree().nextSibling(folder);
        Tree().expand(folder);
        std::vector<std::string> names;
        for (HTREEITEM item = Tree().child(folder); item != nullptr; item = Tree().nextSibling(item))
            names.push_back(Tree().itemText(item));
        return names;
    }

    HTREEITEM Member(const std::string& group, bool users, const std::string& name)
    {
        HTREEITEM folder = Tree().child(Group(group));
        if (!users)
            folder = Tree().nextSibling(folder);
        Tree().expand(folder);
        for (HTREEITEM item = Tree().child(folder); item != nullptr; item = Tree().nextSibling(item)) {
            if (Tree().itemText(item) == name)
                return item;
        }
        ADD_FAILURE() << name;
        return nullptr;
    }

    std::string DefaultGroup()
    {
        char name[260] = "";
        groups->GetDefaultGroup(name, sizeof name);
        return name;
    }

    std::vector<std::string> ServerGroups()
    {
        GroupList list;
        groups->EnumGroups(&list);
        std::vector<std::string> names;
        for (const auto& entry : list)
            names.push_back(entry.name);
        groups->FreeList(&list);
        return names;
    }

    // A click on the item's label in the groups tree, as the mouse makes it, once
    // the tree has opened and scrolled to it.
    void ClickItem(HTREEITEM item)
    {
        ASSERT_TRUE(computers_test::PostTreeItemClick(Tree(), item));
        PumpPending();
    }

    // Types text into the running label edit and presses key in it.
    void SubmitEdit(const std::string& text, WPARAM key = VK_RETURN)
    {
        HWND edit = reinterpret_cast<HWND>(Tree().send(TVM_GETEDITCONTROL));
        ASSERT_NE(nullptr, edit);
        SetWindowTextA(edit, text.c_str());
        PressKey(edit, key);
    }

    HWND EditControl() { return reinterpret_cast<HWND>(Tree().send(TVM_GETEDITCONTROL)); }

    // A key pressed and released in target as the keyboard sends it: posted, seen
    // by the window's dialog manager first, as the console's loop lets it, then
    // translated into its character and dispatched.
    void PressKey(HWND target, WPARAM key)
    {
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC)) << 16;
        PostMessageA(target, WM_KEYDOWN, key, scan | 1);
        PostMessageA(target, WM_KEYUP, key, scan | 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31));
        PumpPending();
    }

    void PumpPending()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (dialog != nullptr && dialog->preTranslateMessage(&msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // Answers every box the windows show, in the user's place.
    vos_test::FakeUser fakeUser;
    vos_test::RegistryRedirect registry{"groupmgr"};
    vos_test::TempFolder storage{"groupmgr"};
    IFileObjects* files = nullptr;
    IGroupManager* groups = nullptr;
    LevelPrivileges privileges;
    // The console of the window: its log lines are the file steps the window took.
    vos_test::FakeConsole console{nullptr, &privileges, "Velmora Ostrelle"};
    std::vector<std::string> specs{"Global.dat", ".fw", ".av"};
    ui_test::LambdaWindow owner;
    std::unique_ptr<CGroupMgrDlg> dialog;
    std::optional<handles::ComApartment> apartment;
};

} // namespace admin_test
