// Typed calls of a progress bar.
#pragma once

#include "ui/CommonControls.h"
#include "ui/Window.h"

namespace ui {

// Wraps a progress control window; every call below is a message sent to m_hWnd.
class ProgressCtrl : public Window {
public:
    using Window::Window;
    HWND create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle = 0, UINT id = 0)
    {
        // The handle is stored and also returned; it is null if the control could not be created.
        m_hWnd = createControl(PROGRESS_CLASSA, parent, rect, style, exStyle, id);
        return m_hWnd;
    }
    // PBM_SETRANGE32 takes both bounds as full ints, unlike PBM_SETRANGE, which packs them into
    // 16-bit words.
    void setRange(int low, int high) const { send(PBM_SETRANGE32, static_cast<WPARAM>(low), high); }
    // Answers the previous position.
    int setPosition(int position) const { return static_cast<int>(send(PBM_SETPOS, static_cast<WPARAM>(position))); }
    int position() const { return static_cast<int>(send(PBM_GETPOS)); }
    // Advances by the step increment and answers the previous position.
    int step() const { return static_cast<int>(send(PBM_STEPIT)); }
    void setStep(int step) const { send(PBM_SETSTEP, static_cast<WPARAM>(step)); }
};

} // namespace ui
