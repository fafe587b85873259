// The fixture of the About and File Versions tests: the language module's resources,
// the registry redirected, a snap-in host over copies of the sample snap-in and of
// the file-group snap-in, and readers of the dialogs' lists and trees.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "console/snapins/SnapinMgr.h"
#include "handles/WinHandles.h"
#include "tests/console/frame/FileGroupSnapin.h"
#include "tests/support/SnapinTestSupport.h"

namespace info_test {

using Row = std::vector<std::string>;

// Every row of a report list, each with its first columns texts.
std::vector<Row> ListRows(HWND list, int columns = 3);

struct Column {
    std::string heading;
    int format;
    int width;
};
std::vector<Column> ListColumns(HWND list);

// One tree item with its children's texts.
struct TreeNode {
    std::string text;
    std::vector<std::string> children;
    bool operator==(const TreeNode&) const = default;
};
std::vector<TreeNode> TreeLevels(HWND tree);
// The root item with this text; null when there is none.
HTREEITEM FindRoot(HWND tree, const std::string& text);
// The first child of the root item with this text.
HTREEITEM FirstChildOf(HWND tree, const std::string& rootText);

// The common controls and the language module's resources, as the console has them.
void LoadConsoleResources();

// A visible window of this thread's with the dialog class and this caption.
HWND FindThreadDialog(const char* caption);

// Drives this thread's modal dialogs from a timer: each step waits for a visible
// dialog with its caption, then acts on it (post, do not send: the action must not
// block the timer). A step that waits longer than about five seconds ends every
// dialog of the thread, so the test fails instead of hanging.
class ModalScript {
public:
    struct Step {
        const char* caption;
        std::function<void(HWND dialog)> action;
        // Further condition to wait for; none: the dialog's appearance is enough.
        std::function<bool()> ready = nullptr;
    };
    explicit ModalScript(std::vector<Step> steps);
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // Every step ran.
    bool finished() const { return next_ == steps_.size(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void Run();

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int waited_ = 0;
    UINT_PTR timer_ = 0;
    static ModalScript* current_;
};

class InfoDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();

    void SetUp() override;
    void TearDown() override;

    // Registers a copy of the file-group snap-in as instance (its file name; also the
    // registry value's name, which orders the load) and sets it up; the test's own
    // reference keeps the copy loaded across the host's load.
    void AddFileGroupSnapin(const std::string& instance, const char* name, const std::vector<TestFileGroup>& groups,
                            bool endless = false);
    // The requests the copy received since the last call.
    std::string FileGroupLog(const std::string& instance);
    // A machine value under the redirected HKLM.
    void SetMachineText(const char* key, const char* name, const std::string& value);

    snapin_test::RegistryRedirect registry;
    snapin_test::SampleSnapins samples;
    snapin_test::RecordingSite site;
    CSnapinMgr host;

private:
    struct LoadedCopy {
        std::string instance;
        handles::Module module;
    };
    std::vector<LoadedCopy> copies_;
};

} // namespace info_test
