/*
 * Finds, creates and lays out the frame's status bar. ShowPanes measures the two texts with the
 * frame's window DC and sizes the last two panes to fit them. PaneAt maps a screen point back to
 * one of the panes.
 */
#include "console/frame/FrameStatusBar.h"

#include "console/app/StringResources.h"
#include "console/frame/MainFrameIds.h"
#include "handles/GdiHandles.h"
#include "outside/language/ResourceIds.h"

namespace {

constexpr char kServerLabel[] = "Quorvane:";

int TextWidth(HDC dc, const std::string& text)
{
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

} // namespace

FrameStatusBar FrameStatusBar::Of(HWND frame)
{
    return FrameStatusBar(frame != nullptr ? GetDlgItem(frame, MainFrameIds::kStatusBarId) : nullptr);
}

HWND FrameStatusBar::Create(HWND frame, const char* text)
{
    return create(frame, text, kStyle, MainFrameIds::kStatusBarId);
}

void FrameStatusBar::ShowPanes(const std::string& storage, const std::string& group) const
{
    if (m_hWnd == nullptr)
        return;
    const HWND frame = GetParent(m_hWnd);
    const std::string server = std::string(kServerLabel) + " " + storage;
    const std::string groupText = std::string(AppText(IDS_STATUS_GROUP)) + " " + group + "  ";
    int serverWidth = 0;
    int groupWidth = 0;
    {
        const handles::WindowDC dc(frame);
        serverWidth = TextWidth(dc.get(), server);
        groupWidth = TextWidth(dc.get(), groupText);
    }
    const int right = ui::Window(frame).clientRect().right;
    // The values are the right ends of the parts. With right 800, group 120 and server 200, the
    // text pane ends at 480, the storage pane at 680 and the group pane at 800.
    setParts({right - groupWidth - serverWidth, right - groupWidth, right});
    setText(kStoragePane, server.c_str());
    setText(kGroupPane, groupText.c_str());
}

FrameStatusBar::Pane FrameStatusBar::PaneAt(POINT screen) const
{
    auto inside = [&](Pane pane) {
        RECT rect = partRect(pane);
        // The part's rectangle is in the bar's client coordinates and is mapped to the screen;
        // only x is compared, so the point's height does not matter.
        MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        return screen.x > rect.left && screen.x < rect.right;
    };
    if (inside(kGroupPane))
        return kGroupPane;
    if (inside(kStoragePane))
        return kStoragePane;
    return kTextPane;
}
