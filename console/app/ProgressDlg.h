// A small modeless window with a text line, a bar and Cancel, shown by a long loop
// on the main thread. The loop keeps it alive: SetText and StepIt let every pending
// message of the thread through, which is also when a click on Cancel arrives. The
// text and the bar are drawn a few times a second, not at every call: drawn for
// each of thousands of members, they took most of a drop's time.
//
//   CProgressDlg progress;
//   progress.Create(owner);  progress.Show();
//   progress.SetRange(0, count, 0, 1);
//   for (...) { if (progress.IsCancelled()) break; progress.SetText(...); ...; progress.StepIt(); }
//   progress.Destroy();
//
// While it shows, the loop's owner should stay disabled (ScopedDisable), so that
// nothing the loop walks over changes under it.
#pragma once

#include <memory>
#include <string>

#include "ui/Dialog.h"
#include "ui/JobProgress.h"

class CProgressDlg : public ui::Dialog, public ui::JobProgress {
public:
    CProgressDlg() = default;

    // Modeless from template 112 of the resource module, owned by parent; hidden
    // until Show. Null when the template cannot be made.
    HWND Create(HWND parent);
    void Show() const { show(SW_SHOW); }

    void SetText(const char* text) override;
    // SetText without letting messages through, for a loop that steps after every
    // item anyway: a message check is a server call under Wine, and two an item
    // took a tenth of a drop of members already in groups.
    void NameItem(const char* text);
    // The bar's range takes 32-bit values, so a loop over more than 65,535 items
    // still ends at the bar's end.
    void SetRange(int low, int high, int position, int step);
    void StepIt();
    void Step() override { StepIt(); }
    int Position() const;
    bool IsCancelled() const override { return m_cancelled; }
    void Destroy();

protected:
    bool onInit() override;
    bool onCommand(WORD id, WORD code, HWND control) override;

private:
    // Draws the text and the bar as they stand now when the last drawing is old
    // enough, or at once when force.
    void Draw(bool force);

    HWND m_text = nullptr;
    HWND m_bar = nullptr;
    bool m_cancelled = false;
    std::string m_shownText;
    std::string m_pendingText;
    int m_position = 0;
    int m_high = 0;
    int m_step = 1;
    int m_shownPosition = 0;
    DWORD m_drawnAt = 0;
    bool m_drawn = false;
};

// Disables a window for the life of the object and enables it again after, unless
// it was disabled already.
class ScopedDisable {
public:
    explicit ScopedDisable(HWND window);
    ~ScopedDisable();
    ScopedDisable(const ScopedDisable&) = delete;
    ScopedDisable& operator=(const ScopedDisable&) = delete;

private:
    HWND m_window;
    bool m_wasEnabled;
};

// The usual pair for a job of count steps: the progress window shown over owner,
// and owner disabled while it lasts. Null when the window cannot be made.
std::unique_ptr<ui::JobProgress> ShowJobProgress(HWND owner, int count);
