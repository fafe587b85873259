#include "console/computers/ComputerMgrStatusLine.h"

#include <commctrl.h>

#include <cstdio>

namespace {

constexpr char kBindFailedFormat[] =
    "The computer list could not be opened (error 0x%08lX). Check the storage location, then refresh.";
constexpr char kReadFailedFormat[] =
    "The computer list could not be read (error 0x%08lX): another program may be holding it, or it is damaged. "
    "Only what was read before is shown; refresh to try again.";

} // namespace

void CComputerMgrStatusLine::Update(HWND parent, HRESULT bindResult, HRESULT readResult)
{
    const HRESULT hr = FAILED(bindResult) ? bindResult : readResult;
    if (SUCCEEDED(hr)) {
        if (m_bar.handle() != nullptr)
            m_bar.show(SW_HIDE);
        return;
    }
    if (m_bar.handle() == nullptr)
        m_bar.create(parent, "", WS_CHILD | CCS_BOTTOM, 0);
    char text[256];
    std::snprintf(text, sizeof(text), FAILED(bindResult) ? kBindFailedFormat : kReadFailedFormat,
                  static_cast<unsigned long>(hr));
    m_bar.setText(text);
    m_bar.show(SW_SHOW);
}

int CComputerMgrStatusLine::Place() const
{
    if (m_bar.handle() == nullptr || !IsWindowVisible(m_bar))
        return 0;
    // The bar sets its own size along its parent's bottom when told the parent's changed.
    m_bar.send(WM_SIZE);
    const RECT rect = m_bar.windowRect();
    return rect.bottom - rect.top;
}
