/*
 * Builds the MDI client as a child of the frame and gives the frame DefFrameProc as its default
 * handling, after WM_MENUSELECT and WM_SIZE get their own treatment. translateFrameMessage is the
 * loop's filter before dispatch, updateLayout stacks the status bar under the client, and
 * showMenuPrompt switches the bar to one simple pane while a menu is open.
 */
#include "ui/MdiFrame.h"

#include "ui/ResourceModule.h"

#include <commctrl.h>

#include <string>

namespace ui {
namespace {

// The status bar's simple pane: one text across the whole bar.
constexpr WPARAM kSimplePane = 255;

} // namespace

HWND MdiFrame::createClient(HMENU windowMenu, UINT id, UINT firstChildId, DWORD style, DWORD exStyle)
{
    CLIENTCREATESTRUCT ccs{};
    ccs.hWindowMenu = windowMenu;
    ccs.idFirstChild = firstChildId;
    // Created with zero size; updateLayout gives it its place on the frame's WM_SIZE.
    m_mdiClient = CreateWindowExA(exStyle, "MDICLIENT", nullptr, style, 0, 0, 0, 0, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), thisModule(), &ccs);
    return m_mdiClient;
}

HWND activeMdiChild(HWND mdiClient)
{
    if (mdiClient == nullptr)
        return nullptr;
    return reinterpret_cast<HWND>(SendMessageA(mdiClient, WM_MDIGETACTIVE, 0, 0));
}

HWND MdiFrame::activeChild() const
{
    return activeMdiChild(m_mdiClient);
}

bool MdiFrame::translateFrameMessage(MSG* msg, HACCEL accelerators)
{
    // Accelerators are tried first, so they win over the MDI system keys.
    if (accelerators != nullptr && TranslateAcceleratorA(m_hWnd, accelerators, msg))
        return true;
    if (m_mdiClient != nullptr && TranslateMDISysAccel(m_mdiClient, msg))
        return true;
    HWND child = activeChild();
    if (child == nullptr)
        return false;
    return SendMessageA(child, kForwardMsg, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

void MdiFrame::updateLayout()
{
    RECT rect = clientRect();
    if (m_statusBar != nullptr && (GetWindowLongPtrA(m_statusBar, GWL_STYLE) & WS_VISIBLE) != 0) {
        // WM_SIZE makes the bar fit the frame's new width before its height is read.
        SendMessageA(m_statusBar, WM_SIZE, 0, 0);
        RECT bar{};
        GetWindowRect(m_statusBar, &bar);
        rect.bottom -= bar.bottom - bar.top;
    }
    if (m_mdiClient != nullptr)
        MoveWindow(m_mdiClient, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void MdiFrame::showMenuPrompt(UINT item, UINT flags, HMENU menu)
{
    if (m_statusBar == nullptr)
        return;
    // WM_MENUSELECT with flags 0xFFFF and no menu means the menu has closed.
    if (flags == 0xFFFF && menu == nullptr) {
        // The menu has closed: the panes come back with their own texts.
        SendMessageA(m_statusBar, SB_SIMPLE, FALSE, 0);
        return;
    }
    std::string prompt;
    // Popups, separators and item 0 leave the prompt empty, which blanks the pane.
    if ((flags & (MF_POPUP | MF_SEPARATOR)) == 0 && item != 0) {
        prompt = loadString(m_promptModule != nullptr ? m_promptModule : resourceModule(), item);
        // A prompt string may carry a tool tip after a line feed; only the prompt shows.
        prompt = prompt.substr(0, prompt.find('\n'));
    }
    SendMessageA(m_statusBar, SB_SIMPLE, TRUE, 0);
    SendMessageA(m_statusBar, SB_SETTEXTA, kSimplePane | SBT_NOBORDERS, reinterpret_cast<LPARAM>(prompt.c_str()));
}

LRESULT MdiFrame::defaultProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_MENUSELECT:
        showMenuPrompt(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        // Falling through lets DefFrameProc still see WM_MENUSELECT.
        break;
    case WM_SIZE:
        // Returning without DefFrameProc matters because DefFrameProc would stretch the MDI client
        // over the whole client area, covering the status bar.
        if (wParam != SIZE_MINIMIZED)
            updateLayout();
        return 0;
    default:
        break;
    }
    return DefFrameProcA(m_hWnd, m_mdiClient, msg, wParam, lParam);
}

} // namespace ui
