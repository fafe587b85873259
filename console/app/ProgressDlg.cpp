#include "console/app/ProgressDlg.h"

#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/ProgressDialogIds.h"
#include "ui/MessageLoop.h"
#include "ui/ProgressCtrl.h"
#include "ui/ResourceModule.h"

namespace {

// How often the text and the bar are drawn while a loop runs: often enough to look
// alive, rarely enough that drawing costs nothing next to the work.
constexpr DWORD kDrawEveryMs = 100;

} // namespace

HWND CProgressDlg::Create(HWND parent)
{
    return create(ui::resourceModule(), IDD_PROGRESS, parent);
}

bool CProgressDlg::onInit()
{
    centerWindow();
    m_text = item(IDC_PROGRESS_TEXT);
    m_bar = item(IDC_PROGRESS_BAR);
    m_cancelled = false;
    return true;
}

bool CProgressDlg::onCommand(WORD id, WORD code, HWND)
{
    // Cancel, and the close box that the dialog turns into the same command, only
    // raise the flag: the loop ends the window when it has stopped.
    if (id == IDCANCEL && code == BN_CLICKED)
        m_cancelled = true;
    return true;
}

void CProgressDlg::Draw(bool force)
{
    const DWORD now = GetTickCount();
    if (!force && m_drawn && now - m_drawnAt < kDrawEveryMs)
        return;
    m_drawn = true;
    m_drawnAt = now;
    if (m_text != nullptr && m_pendingText != m_shownText) {
        SetWindowTextA(m_text, m_pendingText.c_str());
        m_shownText = m_pendingText;
    }
    if (m_bar != nullptr && m_position != m_shownPosition) {
        ui::ProgressCtrl(m_bar).setPosition(m_position);
        m_shownPosition = m_position;
    }
}

void CProgressDlg::SetText(const char* text)
{
    NameItem(text);
    ui::dispatchPendingMessages();
}

void CProgressDlg::NameItem(const char* text)
{
    m_pendingText = text != nullptr ? text : "";
    Draw(false);
}

void CProgressDlg::SetRange(int low, int high, int position, int step)
{
    const ui::ProgressCtrl bar(m_bar);
    bar.setRange(low, high);
    bar.setPosition(position);
    bar.setStep(step);
    m_high = high;
    m_step = step;
    m_position = position;
    m_shownPosition = position;
}

void CProgressDlg::StepIt()
{
    m_position = m_position + m_step < m_high ? m_position + m_step : m_high;
    // The last step is drawn at once: a full bar says the work is done.
    Draw(m_position == m_high);
    ui::dispatchPendingMessages();
}

int CProgressDlg::Position() const
{
    return m_position;
}

void CProgressDlg::Destroy()
{
    // The window goes with the bar where the loop left it.
    if (m_hWnd != nullptr)
        Draw(true);
    if (m_hWnd != nullptr)
        DestroyWindow(m_hWnd);
    m_text = nullptr;
    m_bar = nullptr;
}

namespace {

class DisabledOwnerProgress : public CProgressDlg {
public:
    explicit DisabledOwnerProgress(HWND owner) : m_disabled(owner) {}

private:
    ScopedDisable m_disabled;
};

} // namespace

std::unique_ptr<ui::JobProgress> ShowJobProgress(HWND owner, int count)
{
    auto progress = std::make_unique<DisabledOwnerProgress>(owner);
    if (progress->Create(owner) == nullptr)
        return nullptr;
    progress->SetRange(0, count, 0, 1);
    progress->Show();
    return progress;
}

ScopedDisable::ScopedDisable(HWND window)
    : m_window(window), m_wasEnabled(window != nullptr && IsWindowEnabled(window) != FALSE)
{
    if (m_wasEnabled)
        EnableWindow(m_window, FALSE);
}

ScopedDisable::~ScopedDisable()
{
    if (m_wasEnabled && IsWindow(m_window))
        EnableWindow(m_window, TRUE);
}
