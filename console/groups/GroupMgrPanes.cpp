/*
 * Loads the nine tree pictures into one 16-pixel image list. It nests a vertical splitter inside a
 * horizontal one, moves the two trees and the status list into them, and gives both trees the
 * list. Place later sizes the outer splitter to the client area below a given top.
 */
#include "console/groups/GroupMgrPanes.h"

#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "ui/ResourceModule.h"

namespace {

constexpr int kTreeImageSize = 16;
constexpr int kTreeImageCount = 9;

} // namespace

void CGroupMgrPanes::Create(HWND window, const RECT& client, const ui::TreeViewCtrl& sources,
                            const ui::TreeViewCtrl& groups, const ui::ListViewCtrl& status)
{
    // The growth is 0 because all nine images are added at once from one bitmap.
    m_images.reset(ImageList_Create(kTreeImageSize, kTreeImageSize, ILC_COLOR32 | ILC_MASK, kTreeImageCount, 0));
    const handles::Bitmap bitmap(static_cast<HBITMAP>(
        LoadImageA(ui::resourceModule(), MAKEINTRESOURCEA(IDB_GROUP_TREE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    // When the bitmap fails to load, the list stays empty and the trees draw no pictures.
    // ImageList_Add copies the bitmap, so the handle can be released when this scope ends.
    if (bitmap)
        ImageList_Add(m_images.get(), bitmap.get(), nullptr);

    m_horizontal.create(window, client, WS_CHILD | WS_VISIBLE, 0, IDC_GM_HORIZONTAL_SPLITTER);
    // Parented to the horizontal splitter, so the pair of trees forms that splitter's upper pane.
    m_vertical.create(m_horizontal.handle(), client, WS_CHILD | WS_VISIBLE, 0, IDC_GM_VERTICAL_SPLITTER);
    sources.setParent(m_vertical.handle());
    groups.setParent(m_vertical.handle());
    status.setParent(m_horizontal.handle());
    m_vertical.setPanes(sources.handle(), groups.handle());
    m_horizontal.setPanes(m_vertical.handle(), status.handle());
    // The starting split for a client area of 800×600 puts the trees' divider at x 400 and the
    // status list's top at y 450; proportional mode then keeps these shares as the window is
    // sized.
    m_vertical.setPosition(client.right / 2);
    m_horizontal.setPosition(client.bottom * 3 / 4);
    m_vertical.setProportional(true);
    m_horizontal.setProportional(true);

    for (const ui::TreeViewCtrl* tree : {&groups, &sources}) {
        tree->send(CCM_SETVERSION, 5);
        tree->setImageList(m_images.get());
    }
}

void CGroupMgrPanes::Place(HWND window, int top, bool repaint) const
{
    RECT client{};
    GetClientRect(window, &client);
    // The height is clamped at zero: with a bottom of 20 and a top of 30, the height is 0 rather
    // than -10.
    MoveWindow(m_horizontal.handle(), 0, top, client.right, client.bottom > top ? client.bottom - top : 0,
               repaint ? TRUE : FALSE);
}
