/*
 * Implements the IVOSHelper that snap-ins call back into. Each window query reads the handle block
 * bound by Init, cookie lookups go to the snap-in host, and every call answers null, -1, 0 or
 * FALSE while nothing is bound.
 */
#include "console/snapins/VOSHelper.h"

#include <cstring>

#include "console/snapins/SnapinMgr.h"

void CVOSHelper::Init(SnapinHostData* host, const CSnapinMgr* snapins)
{
    m_host = host;
    m_snapins = snapins;
}

DWORD CVOSHelper::GetSnapinCookie(HMODULE module)
{
    // The host walks its records with its own position, so a snap-in that asks during a broadcast
    // does not move the broadcast's walk.
    return m_snapins ? m_snapins->GetCookieOfModule(module) : 0;
}

// Appends the item as the parent's last child. The same image is used for the normal and selected
// states, and a null text is inserted as an empty one.
HTREEITEM CVOSHelper::AddTreeItem(HTREEITEM parent, const char* text, UINT_PTR data, int image)
{
    HWND tree = GetTreeWindow();
    if (!tree)
        return nullptr;
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<char*>(text ? text : "");
    insert.item.cchTextMax = static_cast<int>(std::strlen(insert.item.pszText));
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = static_cast<LPARAM>(data);
    auto* item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    // After an insert under a real parent, the parent is marked as having children, so it shows an
    // expand button even if it had none before.
    if (item && parent && parent != TVI_ROOT) {
        TVITEMA parentItem = {};
        parentItem.mask = TVIF_CHILDREN;
        parentItem.hItem = parent;
        parentItem.cChildren = 1;
        SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&parentItem));
    }
    return item;
}

int CVOSHelper::AddIcon(HICON icon)
{
    if (!m_host || !m_host->smallIcons)
        return -1;
    return ImageList_AddIcon(m_host->smallIcons, icon);
}

HWND CVOSHelper::GetMDIClient()
{
    return m_host ? m_host->mdiClient : nullptr;
}

HWND CVOSHelper::GetMainWindow()
{
    return m_host ? m_host->mainFrame : nullptr;
}

HWND CVOSHelper::GetTreeWindow()
{
    return m_host ? m_host->treeWindow : nullptr;
}

BOOL CVOSHelper::SetStatusText(const char* text)
{
    // A null text shows the console's ready text instead; without a bound status bar nothing is
    // sent.
    HWND status = m_host ? m_host->statusBar : nullptr;
    if (!status)
        return FALSE;
    return static_cast<BOOL>(
        SendMessageA(status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text ? text : kReadyStatusText)));
}
