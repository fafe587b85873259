// Every modal window the program shows (a dialog, a property sheet, a message box, a
// shell browser, a window another module shows for it) is entered through a
// ModalWindow held for as long as the window is up. A window that takes commands
// remembers how many were up when it took over (its own included); a command that
// reaches it while more are up came from under a window above it: a queued click,
// a double click or another program's message, which must not run a second command
// under the question the first one asked.
//
// Counting, rather than asking whether a window is enabled: ending an inner modal
// window enables its owner again while the outer one is still up, and a window
// shown with no owner disables nothing.
#pragma once

namespace ui {

class ModalWindow {
public:
    ModalWindow();
    ~ModalWindow();
    ModalWindow(const ModalWindow&) = delete;
    ModalWindow& operator=(const ModalWindow&) = delete;

    // How many modal windows are up now, nested ones included.
    static int depth();
    // A modal window was opened above a window that took over at `level`.
    static bool isAbove(int level) { return depth() > level; }
};

} // namespace ui
