#include "console/groups/GMEditSubProc.h"

#include <commctrl.h>

#include "ui/TreeViewCtrl.h"

bool CGMEditSubProc::Attach(HWND edit, HWND tree)
{
    Detach();
    m_tree = tree;
    return edit != nullptr && subclass(edit);
}

void CGMEditSubProc::Detach()
{
    if (isSubclassing())
        unsubclass();
    m_tree = nullptr;
}

bool CGMEditSubProc::onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (msg == WM_GETDLGCODE) {
        result = defaultProc(msg, wParam, lParam) | DLGC_WANTALLKEYS;
        return true;
    }
    // The key itself decides, before the tree's own handling of the edit sees it:
    // trees differ in whether they act on the key or on its character.
    if ((msg == WM_KEYDOWN || msg == WM_CHAR) && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        ui::TreeViewCtrl(m_tree).endEditLabelNow(wParam == VK_ESCAPE);
        result = 0;
        return true;
    }
    return false;
}
