/*
 * Test helpers for dialogs: readers that pull texts out of list views and tree views by sending
 * their messages, a ModalScript that acts on this thread's modal dialogs from a timer while the
 * code under test runs their loops, and the InfoDialogTest fixture. ModalScript reaches its
 * instance through the static current_, so constructing a second script redirects every tick to it
 * and the first one's destruction clears it. The fixture loads the language module once per suite;
 * each test loads copies of the file-group snap-in, sets them up through their exports and
 * registers them before the host loads, and TearDown unloads the host before dropping its own
 * module references.
 */
#include "tests/console/frame/InfoDialogFixture.h"

#include <commctrl.h>

#include <utility>

#include "console/app/ModuleExport.h"
#include "console/app/StringResources.h"
#include "handles/WinHandles.h"
#include "tests/support/TestSupport.h"
#include "ui/CommonControls.h"
#include "ui/ResourceModule.h"

namespace info_test {

std::vector<Row> ListRows(HWND list, int columns)
{
    std::vector<Row> rows;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
        Row row;
        for (int column = 0; column < columns; ++column) {
            // Each buffer starts empty, so a cell that yields no text reads as ""; longer texts
            // come back cut to 511 characters.
            char text[512] = "";
            LVITEMA item{};
            item.iSubItem = column;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
            row.emplace_back(text);
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<Column> ListColumns(HWND list)
{
    std::vector<Column> columns;
    // No count is asked for: the loop ends at the first index LVM_GETCOLUMNA fails on, giving
    // every column in order.
    for (int index = 0;; ++index) {
        char text[128] = "";
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
        column.pszText = text;
        column.cchTextMax = sizeof text;
        if (!SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)))
            break;
        // Only the justification bits of fmt are kept, so other format flags do not enter
        // comparisons.
        columns.push_back({text, column.fmt & LVCFMT_JUSTIFYMASK, column.cx});
    }
    return columns;
}

namespace {

std::string ItemText(HWND tree, HTREEITEM handle)
{
    char text[512] = "";
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = handle;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return text;
}

// Returns null when no item stands in the asked relation, which ends the loops below.
HTREEITEM Next(HWND tree, HTREEITEM item, UINT code)
{
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

} // namespace

// Reads two levels only: roots and their direct children; deeper items are not read.
std::vector<TreeNode> TreeLevels(HWND tree)
{
    std::vector<TreeNode> nodes;
    for (HTREEITEM root = Next(tree, nullptr, TVGN_ROOT); root != nullptr; root = Next(tree, root, TVGN_NEXT)) {
        TreeNode node{ItemText(tree, root), {}};
        for (HTREEITEM child = Next(tree, root, TVGN_CHILD); child != nullptr; child = Next(tree, child, TVGN_NEXT))
            node.children.push_back(ItemText(tree, child));
        nodes.push_back(node);
    }
    return nodes;
}

HTREEITEM FindRoot(HWND tree, const std::string& text)
{
    // The first root in order whose text matches exactly.
    for (HTREEITEM root = Next(tree, nullptr, TVGN_ROOT); root != nullptr; root = Next(tree, root, TVGN_NEXT)) {
        if (ItemText(tree, root) == text)
            return root;
    }
    return nullptr;
}

HTREEITEM FirstChildOf(HWND tree, const std::string& rootText)
{
    HTREEITEM root = FindRoot(tree, rootText);
    // Null both when no root has the text and when that root has no children.
    return root != nullptr ? Next(tree, root, TVGN_CHILD) : nullptr;
}

HWND FindThreadDialog(const char* caption)
{
    for (HWND window : vos_test::ThreadWindowsTitled(caption)) {
        char className[32] = "";
        GetClassNameA(window, className, sizeof className);
        // "#32770" is the system dialog class; hidden windows are skipped so a dialog not yet
        // shown is not acted on.
        if (std::string(className) == "#32770" && IsWindowVisible(window))
            return window;
    }
    return nullptr;
}

ModalScript* ModalScript::current_ = nullptr;

namespace {

// 500 ticks of 10 ms each: about five seconds of patience per step.
constexpr UINT kScriptTickMs = 10;
constexpr int kScriptPatienceTicks = 500;

} // namespace

ModalScript::ModalScript(std::vector<Step> steps) : steps_(std::move(steps))
{
    current_ = this;
    // A thread timer with a callback: its WM_TIMER is dispatched by whatever loop the thread runs,
    // including a modal dialog's, which is how steps run while RunFrameCommand is blocked.
    timer_ = SetTimer(nullptr, 0, kScriptTickMs, &ModalScript::Tick);
}

ModalScript::~ModalScript()
{
    // SetTimer may have failed and left 0, and then there is no timer to kill.
    if (timer_ != 0)
        KillTimer(nullptr, timer_);
    // A tick already queued after this finds no script and does nothing.
    current_ = nullptr;
}

void CALLBACK ModalScript::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (current_ != nullptr)
        current_->Run();
}

void ModalScript::Run()
{
    // After the last step, or after giving up, ticks do nothing until the script is destroyed.
    if (finished())
        return;
    HWND dialog = FindThreadDialog(steps_[next_].caption);
    // A step needs both its dialog and, when set, its ready condition; an empty ready means the
    // dialog's appearance is enough.
    if (dialog != nullptr && (!steps_[next_].ready || steps_[next_].ready())) {
        // next_ advances and waited_ resets before the action runs, so a tick during the action
        // cannot repeat this step and the next step gets its full patience.
        const Step& step = steps_[next_++];
        waited_ = 0;
        step.action(dialog);
        return;
    }
    // Counts consecutive ticks on which the step could not run.
    if (++waited_ < kScriptPatienceTicks)
        return;
    ADD_FAILURE() << "no dialog \"" << steps_[next_].caption << "\" appeared";
    // With next_ at the end no later step runs; finished() then reports true, but ADD_FAILURE has
    // already failed the test.
    next_ = steps_.size();
    // Ends every dialog-class window of the thread so their modal loops return and the code under
    // test goes on instead of hanging.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
            char className[32] = "";
            GetClassNameA(window, className, sizeof className);
            if (std::string(className) == "#32770")
                EndDialog(window, -2);
            return TRUE;
        },
        0);
}

// Initializes the common controls, loads the language module from the bin folder and hands its
// handle to ui::setResourceModule, which SetUp checks through ui::resourceModule.
void LoadConsoleResources()
{
    ui::initCommonControls();
    StringSource().Load((vos_test::BinFolder() + "\\qv6eng.dll").c_str());
    ui::setResourceModule(StringSource().ModuleHandle());
}

// Once per suite: every test shares the loaded module.
void InfoDialogTest::SetUpTestSuite()
{
    LoadConsoleResources();
}

void InfoDialogTest::SetUp()
{
    // Redirection must hold before any test writes machine values or the host reads its registry.
    ASSERT_TRUE(registry.ok());
    ASSERT_NE(nullptr, ui::resourceModule());
    // The site is set before any test asks the host to load.
    host.SetSite(&site);
}

void InfoDialogTest::TearDown()
{
    // The host unloads first, while copies_ still hold each copy loaded; then the test's own
    // references are released.
    host.UnloadAll();
    copies_.clear();
}

void InfoDialogTest::AddFileGroupSnapin(const std::string& instance, const char* name,
                                        const std::vector<TestFileGroup>& groups, bool endless)
{
    const std::string path = samples.PathOf(instance);
    // Copies the DLL under the instance's file name, overwriting a copy left over.
    ASSERT_TRUE(CopyFileA((vos_test::BinFolder() + "\\frame_file_group_snapin.dll").c_str(), path.c_str(), FALSE));
    // Each copy is a separate file loaded on its own, so setup configures it apart from other
    // copies before the host loads it.
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(nullptr, module);
    copies_.push_back({instance, handles::Module(module)});
    FileGroupSnapinSetupFn setup = nullptr;
    ASSERT_TRUE(BindExport(module, setup, kFileGroupSnapinSetup));
    setup(name, groups.data(), static_cast<unsigned>(groups.size()), endless ? TRUE : FALSE);
    // Registered only after setup, so the host finds it already configured.
    samples.Register(instance, path);
}

std::string InfoDialogTest::FileGroupLog(const std::string& instance)
{
    // An unknown instance, or a copy without the log export, gives "".
    for (const LoadedCopy& copy : copies_) {
        if (copy.instance == instance) {
            FileGroupSnapinLogFn log = nullptr;
            return BindExport(copy.module.get(), log, kFileGroupSnapinLog) ? log() : "";
        }
    }
    return "";
}

void InfoDialogTest::SetMachineText(const char* key, const char* name, const std::string& value)
{
    handles::RegKey handle;
    ASSERT_EQ(
        ERROR_SUCCESS,
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, handle.receive(), nullptr));
    // The size counts the terminating NUL, as REG_SZ data carries it.
    RegSetValueExA(handle.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
}

} // namespace info_test
