// What the Computer Manager needs of the console beyond ConsoleServices: the mode the
// snap-ins settled, and the few modal things it shows (popups, the file dialog, its
// own dialogs; boxes are asked through Prompt()). The frame supplies the real ones; a
// test supplies its own and opens the window without the whole application. As
// everywhere in the console, a "site" is what a child window needs of its container.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "ui/JobProgress.h"

namespace ui {
class Dialog;
class PropSheet;
} // namespace ui

class ComputerMgrSite {
public:
    virtual ~ComputerMgrSite() = default;

    // True when a loaded snap-in reported the version "6.5".
    virtual bool SnapinMode() = 0;

    // The defaults below are the plain system calls.
    // A popup tracked with TPM_RETURNCMD: the chosen command, 0 for none.
    virtual int TrackPopupMenu(HWND owner, HMENU menu, UINT flags, int x, int y);
    // The open-file dialog for a program; false when cancelled.
    virtual bool ChooseProgramFile(HWND owner, std::string& path);
    // A modal dialog on a template of the resource module.
    virtual INT_PTR RunDialog(ui::Dialog& dialog, UINT templateId, HWND owner);
    // A modal property sheet: positive when finished, 0 when cancelled.
    virtual INT_PTR RunPropertySheet(ui::PropSheet& sheet, HWND owner);
    // A progress window with Cancel over owner for a job of count steps, owner
    // disabled while it shows; none by default (the job then runs without one).
    virtual std::unique_ptr<ui::JobProgress> ShowProgress(HWND owner, int count);
};
