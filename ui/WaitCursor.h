// Shows the wait cursor while long work runs on a window's own thread, which answers
// no input meanwhile, and puts the cursor that was there back when it goes (the arrow
// when there was none, so the pointer never vanishes).
#pragma once

#include <windows.h>

namespace ui {

class WaitCursor {
public:
    WaitCursor() : m_previous(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(m_previous != nullptr ? m_previous : LoadCursorA(nullptr, IDC_ARROW)); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

} // namespace ui
