/*
 * Builds the frame's children in order: a side bar a quarter of the client width, an image list of
 * 16-pixel icons, and the status bar. The MDI client and the splitter come last, with the side bar
 * and the client as the splitter's panes.
 */
#include "console/frame/FrameChildren.h"

#include <string>

#include "console/app/StringResources.h"
#include "outside/language/ResourceIds.h"
#include "ui/ResourceModule.h"

namespace {

constexpr int kImageListGrow = 1000;

} // namespace

void FrameChildren::Create(ui::MdiFrame& frame, HMENU windowPopup)
{
    HINSTANCE module = ui::resourceModule();
    // The side bar over the left quarter; the splitter takes it over below.
    const RECT client = frame.clientRect();
    RECT barRect = client;
    // The width is a quarter of the client's: a client 800 pixels wide gives a bar 200 wide.
    barRect.right = (client.right - client.left) / 4;
    m_sideBar.Create(frame.handle(), barRect, nullptr, kSideBarStyle, WS_EX_CLIENTEDGE, 0);

    // The list starts empty and grows by kImageListGrow entries at a time as snap-ins add icons.
    m_images.reset(ImageList_Create(16, 16, ILC_COLOR4 | ILC_MASK, 0, kImageListGrow));
    for (int icon : {IDI_FRAME_LIST_FIRST, IDI_FRAME_LIST_SECOND}) {
        const handles::Icon loaded(
            static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(icon), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
        // An icon that fails to load is skipped, so the list may hold fewer than two.
        if (loaded)
            ImageList_AddIcon(m_images.get(), loaded.get());
    }

    const std::string idle = AppText(IDS_IDLE_MESSAGE);
    // The status bar is handed to the frame only when it was created.
    if (HWND bar = m_statusBar.Create(frame.handle(), idle.c_str()))
        frame.setStatusBar(bar);

    HWND mdiClient = frame.createClient(windowPopup);
    m_splitter.create(frame.handle(), client);
    m_splitter.setPanes(m_sideBar.handle(), mdiClient, false);
    m_splitter.updateLayout();
    m_sideBar.setParent(m_splitter.handle());
}
