// The main frame's children, made from its WM_CREATE: the side bar and the MDI client
// side by side in a splitter, the status bar underneath, and the list of small icons
// that the snap-ins add to.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "console/frame/FrameStatusBar.h"
#include "console/frame/KRCBarImpl.h"
#include "handles/GdiHandles.h"
#include "ui/MdiFrame.h"
#include "ui/Splitter.h"

class FrameChildren {
public:
    static constexpr DWORD kSideBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_BORDER;

    // The MDI client lists its children in windowPopup; the frame shows the menu
    // prompts in the status bar.
    void Create(ui::MdiFrame& frame, HMENU windowPopup);

    CKRCBarImpl& SideBar() { return m_sideBar; }
    ui::Splitter& SplitterWindow() { return m_splitter; }
    const FrameStatusBar& StatusBar() const { return m_statusBar; }
    HIMAGELIST SmallIcons() const { return m_images.get(); }

private:
    CKRCBarImpl m_sideBar;
    ui::Splitter m_splitter{true};
    handles::ImageList m_images;
    FrameStatusBar m_statusBar;
};
