#include "console/computers/ComputerMgrStatusLine.h"

#include <commctrl.h>

#include <cstdio>

namespace {

// Each line fits the bar of a Computer Manager maximised in the console's frame at
// its smallest usual width (952 pixels, the side bar taking a third): a line cut
// short hides what the user is to do.
constexpr char kBindFailedFormat[] =
    "The computer list could not be opened (error 0x%08lX). Check the storage location, then refresh.";
// A failed refresh keeps nothing of the rows shown before it: the line says what
// the view holds now.
constexpr char kReadFailedNothingShownFormat[] =
    "The computer list could not be read (error 0x%08lX). Nothing is shown; refresh to try again.";
constexpr char kReadFailedPartShownFormat[] =
    "The computer list could not be read (error 0x%08lX). Only part of it is shown; refresh to try again.";

} // namespace

void CComputerMgrStatusLine::Update(HWND parent, HRESULT bindResult, HRESULT readResult, bool nothingShown)
{
    const HRESULT hr = FAILED(bindResult) ? bindResult : readResult;
    if (SUCCEEDED(hr)) {
        if (m_bar.handle() != nullptr)
            m_bar.show(SW_HIDE);
        return;
    }
    if (m_bar.handle() == nullptr)
        m_bar.create(parent, "", WS_CHILD | CCS_BOTTOM, 0);
    const char* format = FAILED(bindResult) ? kBindFailedFormat
        : nothingShown                      ? kReadFailedNothingShownFormat
                                            : kReadFailedPartShownFormat;
    char text[256];
    std::snprintf(text, sizeof(text), format, static_cast<unsigned long>(hr));
    m_bar.setText(text);
    m_bar.show(SW_SHOW);
}

int CComputerMgrStatusLine::Place() const
{
    // Its own style, not IsWindowVisible: while the window is being created it is not
    // visible yet, and the line shown then still needs its room.
    if (m_bar.handle() == nullptr || (GetWindowLongA(m_bar, GWL_STYLE) & WS_VISIBLE) == 0)
        return 0;
    // The bar sets its own size along its parent's bottom when told the parent's changed.
    m_bar.send(WM_SIZE);
    const RECT rect = m_bar.windowRect();
    return rect.bottom - rect.top;
}
