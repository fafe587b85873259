// The Computer Manager under test: a plain MDI frame of the test, the stand-in
// file-objects server over a folder of the test (so the real SQLite store) handed in
// through the fake console with privileges the test scripts, the language module's
// dialogs and icons, and a site whose mode, boxes, popups and dialogs the test
// scripts.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "complist/ComputerList.h"
#include "console/app/ProgressDlg.h"
#include "console/computers/ComputerMgrSite.h"
#include "console/computers/ComputerMgrWnd.h"
#include "handles/ComPtr.h"
#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "tests/support/FakeConsole.h"
#include "tests/support/FakeUser.h"
#include "tests/support/PrivilegeObjectStub.h"
#include "tests/support/RegistryRedirect.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UserInput.h"
#include "ui/CommonControls.h"
#include "ui/Dialog.h"
#include "ui/MdiFrame.h"
#include "ui/ModalWindow.h"
#include "ui/PropSheet.h"
#include "ui/ResourceModule.h"

namespace computers_test {

class Privileges : public vos_test::PrivilegeObjectStub {
public:
    std::map<LONG, bool> granted{{12, true}, {13, true}, {14, true}};
    std::vector<std::string> checks;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CheckPrivilege(LONG application, LONG id, LONG level, LONG reserved) override
    {
        checks.push_back(std::to_string(application) + "/" + std::to_string(id) + "/" + std::to_string(level) + "/" +
                         std::to_string(reserved));
        auto found = granted.find(id);
        return found != granted.end() && found->second ? S_OK : E_ACCESSDENIED;
    }
};

class TestSite;

// The console's own progress window, watched: each step counts, runs the modal hook
// (the step lets messages through), and presses Cancel at the step the test chose.
class WatchedProgress : public ui::JobProgress {
public:
    WatchedProgress(TestSite& site, std::unique_ptr<ui::JobProgress> shown) : m_site(site), m_shown(std::move(shown)) {}
    void SetText(const char* text) override { m_shown->SetText(text); }
    bool IsCancelled() const override { return m_shown->IsCancelled(); }
    inline void Step() override;

private:
    TestSite& m_site;
    std::unique_ptr<ui::JobProgress> m_shown;
};

class TestSite : public ComputerMgrSite {
public:
    TestSite()
    {
        user.answer = IDYES;
        user.whileUp = [this](const vos_test::ToldBox&) { WhileModal(); };
    }

    bool snapinMode = false;

    // Answers the boxes in the user's place while the site lives: Yes unless a test
    // says otherwise, each box a modal step.
    vos_test::FakeUser user;

    // Answers of the popups, in order (0 when they run out); the texts of each popup's
    // top-level items are kept.
    std::deque<int> popupAnswers;
    std::vector<std::vector<std::string>> popups;

    std::string programFile; // empty: the file dialog is cancelled

    // A dialog runs modeless: the script sees it, then OK (or Cancel) is pressed.
    std::function<void(HWND dialog)> dialogScript;
    bool dialogCancels = false;
    std::vector<std::string> dialogTitles;

    std::function<INT_PTR(ui::PropSheet& sheet, HWND owner)> sheetRunner;

    // Runs inside every modal step (box, popup, file dialog, dialog) while it is up,
    // as whatever else the step's message loop lets through would.
    std::function<void()> duringModal;
    void WhileModal()
    {
        if (duringModal)
            duringModal();
    }

    bool SnapinMode() override { return snapinMode; }
    int TrackPopupMenu(HWND, HMENU menu, UINT, int, int) override
    {
        std::vector<std::string> items;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char text[128] = "";
            GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
            items.push_back(text);
        }
        popups.push_back(items);
        WhileModal();
        if (popupAnswers.empty())
            return 0;
        const int answer = popupAnswers.front();
        popupAnswers.pop_front();
        return answer;
    }
    bool ChooseProgramFile(HWND, std::string& path) override
    {
        const ui::ModalWindow fileDialog;
        path = programFile;
        WhileModal();
        return !programFile.empty();
    }
    // The dialogs run as the console runs them, modal with their own loop, for a test
    // that answers them through their windows.
    bool realDialogs = false;

    INT_PTR RunDialog(ui::Dialog& dialog, UINT templateId, HWND owner) override
    {
        if (realDialogs)
            return ComputerMgrSite::RunDialog(dialog, templateId, owner);
        // Stands in for the modal window it runs in place of.
        const ui::ModalWindow up;
        HWND wnd = dialog.create(ui::resourceModule(), templateId, owner);
        if (wnd == nullptr)
            return -1;
        char title[256] = "";
        GetWindowTextA(wnd, title, sizeof(title));
        dialogTitles.push_back(title);
        if (dialogScript)
            dialogScript(wnd);
        WhileModal();
        SendMessageA(wnd, WM_COMMAND, MAKEWPARAM(dialogCancels ? IDCANCEL : IDOK, BN_CLICKED), 0);
        return dialog.endCode();
    }
    INT_PTR RunPropertySheet(ui::PropSheet& sheet, HWND owner) override
    {
        return sheetRunner ? sheetRunner(sheet, owner) : 0;
    }

    // The progress windows shown (their step counts), and the step after which the
    // user presses Cancel (0: never).
    std::vector<int> progressCounts;
    int progressSteps = 0;
    int cancelAfterStep = 0;
    std::unique_ptr<ui::JobProgress> ShowProgress(HWND owner, int count) override
    {
        progressCounts.push_back(count);
        progressSteps = 0;
        std::unique_ptr<ui::JobProgress> shown = ShowJobProgress(owner, count);
        if (shown == nullptr)
            return nullptr;
        return std::make_unique<WatchedProgress>(*this, std::move(shown));
    }
};

void WatchedProgress::Step()
{
    m_shown->Step();
    if (++m_site.progressSteps == m_site.cancelAfterStep) {
        auto* dialog = dynamic_cast<CProgressDlg*>(m_shown.get());
        if (dialog != nullptr)
            SendMessageA(GetDlgItem(dialog->handle(), IDCANCEL), BM_CLICK, 0, 0);
    }
    m_site.WhileModal();
}

class Frame : public ui::MdiFrame {
protected:
    bool onMessage(UINT msg, WPARAM, LPARAM, LRESULT&) override
    {
        if (msg == WM_CREATE)
            createClient(nullptr);
        return false;
    }
};

class ComputerMgrTest : public ::testing::Test {
protected:
    // One shown frame for the whole suite: without a window manager, Wine takes about
    // two seconds to let a shown top-level window go. Each test leaves it without
    // children.
    static void SetUpTestSuite()
    {
        static const ui::WindowClass* cls = ui::registerWindowClass(
            "VOS_ComputersTestFrame", 0, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1), nullptr);
        sharedFrame = new Frame;
        RECT rect{0, 0, 1000, 700};
        sharedFrame->create(*cls, nullptr, &rect, "Console", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN);
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\fileobjects.dll"));
        ui::initCommonControls();
        HMODULE language = LoadLibraryA((vos_test::BinFolder() + "\\qv6eng.dll").c_str());
        ASSERT_NE(nullptr, language);
        ui::setResourceModule(language);
    }

    static void TearDownTestSuite()
    {
        sharedFrame->destroy();
        delete sharedFrame;
        sharedFrame = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(registry.ok());
        ASSERT_TRUE(apartment.emplace().entered());
        ASSERT_EQ(S_OK,
                  CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                                   reinterpret_cast<void**>(&files)));
        const std::string location = std::string(kFolderLocationPrefix) + storage.path() + "\\";
        ASSERT_EQ(S_OK, files->Initialize(location.c_str(), static_cast<DWORD>(location.size())));
        ASSERT_EQ(S_OK, files->GetComputerList(&list));
        console.files = files;
        ASSERT_TRUE(frame.isWindow());
        console.mainWindow = frame.handle();
    }

    void TearDown() override
    {
        // The frame outlives the test, and its client forgets a child only when told
        // through WM_MDIDESTROY.
        if (window != nullptr && window->isWindow())
            SendMessageA(frame.mdiClient(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(window->handle()), 0);
        window.reset();
        EXPECT_EQ(nullptr, frame.activeChild());
        if (files != nullptr)
            files->Release();
        apartment.reset();
    }

    // Opens the window over the store as it stands.
    CComputerMgrWnd& Open()
    {
        window = std::make_unique<CComputerMgrWnd>(console, site);
        EXPECT_NE(nullptr, window->Show(frame.mdiClient()));
        return *window;
    }

    void SetValue(const char* computer, long appId, long id, const std::string& value)
    {
        ASSERT_EQ(S_OK,
                  list->SetSysInfo(computer, appId, id, reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<long>(value.size() + 1)));
    }

    long SchemaIdOf(const char* name) const
    {
        for (const SchemaItem& item : window->Binding().SchemaItems()) {
            if (std::string(item.name) == name)
                return item.schema_id;
        }
        return 0;
    }

    // The texts of a list view, row by row.
    static std::vector<std::vector<std::string>> Rows(const ui::ListViewCtrl& view)
    {
        HWND header = reinterpret_cast<HWND>(view.send(LVM_GETHEADER));
        const int columns = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
        std::vector<std::vector<std::string>> rows;
        for (int row = 0; row < view.itemCount(); ++row) {
            std::vector<std::string> texts;
            for (int column = 0; column < columns; ++column)
                texts.push_back(view.itemText(row, column));
            rows.push_back(texts);
        }
        return rows;
    }

    // Closes the window as a close posted to it while a modal step is up would: its
    // message loop dispatches the close.
    void CloseWindowFromAModalLoop()
    {
        PostMessageA(window->handle(), WM_CLOSE, 0, 0);
        PumpMessages();
    }

    // Every message waiting for the test's thread.
    static void PumpMessages()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    static std::vector<std::string> Headings(const ui::ListViewCtrl& view)
    {
        HWND header = reinterpret_cast<HWND>(view.send(LVM_GETHEADER));
        std::vector<std::string> headings;
        const int columns = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
        for (int column = 0; column < columns; ++column) {
            char text[128] = "";
            HDITEMA item{};
            item.mask = HDI_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
            headings.emplace_back(text);
        }
        return headings;
    }

    static void Select(const ui::ListViewCtrl& view, std::initializer_list<int> rows)
    {
        view.setItemState(-1, 0, LVIS_SELECTED);
        for (int row : rows)
            view.setItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        // The buttons that follow a selection are worked out on the loop's turn.
        Settle();
    }

    vos_test::RegistryRedirect registry{"computers"};
    vos_test::TempFolder storage{"computers"};
    std::optional<handles::ComApartment> apartment;
    IFileObjects* files = nullptr;
    IComputerList* list = nullptr;
    Privileges privileges;
    vos_test::FakeConsole console{nullptr, &privileges};
    TestSite site;
    static inline Frame* sharedFrame = nullptr;
    Frame& frame = *sharedFrame;
    std::unique_ptr<CComputerMgrWnd> window;
};

} // namespace computers_test
