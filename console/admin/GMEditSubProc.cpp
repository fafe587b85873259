/*
 * Subclasses a tree's label edit. The edit claims every key, so the dialog never acts on Enter or
 * Esc, and either character makes the tree end the edit at once.
 */
#include "console/admin/GMEditSubProc.h"

#include <commctrl.h>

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
    if (msg == WM_CHAR && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        // FALSE keeps the typed text, so Esc submits rather than cancels.
        SendMessageA(m_tree, TVM_ENDEDITLABELNOW, FALSE, 0);
        result = 0;
        return true;
    }
    return false;
}
