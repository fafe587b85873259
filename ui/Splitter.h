// Two panes side by side (vertical bar) or one above the other (horizontal bar), with
// a bar the user drags. The panes need not be the splitter's children: each is moved
// over its rectangle in its own parent's coordinates. WM_NOTIFY and WM_COMMAND of the
// panes go on to the splitter's parent, whose answer is returned.
#pragma once

#include "ui/WindowImpl.h"

namespace ui {

class Splitter : public WindowImpl {
public:
    static constexpr int kBothPanes = -1;

    // vertical: panes left and right of an upright bar.
    explicit Splitter(bool vertical = true);

    HWND create(HWND parent, const RECT& rect, DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                DWORD exStyle = 0, UINT id = 0);

    bool isVertical() const { return m_vertical; }
    void setPanes(HWND first, HWND second, bool update = true);
    HWND pane(int index) const { return index == 0 || index == 1 ? m_panes[index] : nullptr; }

    // The bar's leading edge in client pixels, kept between the minimum pane size and
    // the extent minus bar and minimum pane size. Remembered as a share of the free
    // extent for proportional resizing.
    void setPosition(int position, bool update = true);
    int position() const { return m_position; }

    // One pane over the whole splitter, the other hidden; kBothPanes shows both again.
    bool setSinglePane(int pane);
    int singlePane() const { return m_singlePane; }

    // On resize: true keeps the bar at its share of the extent, false at its pixel position.
    void setProportional(bool on) { m_proportional = on; }
    void setBarWidth(int width);
    int barWidth() const { return m_barWidth; }
    void setMinPaneSize(int size) { m_minPane = size < 0 ? 0 : size; }

    // Splitter client coordinates; empty for a hidden pane.
    RECT paneRect(int pane) const;
    RECT barRect() const;
    void updateLayout();

protected:
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    int extent() const;
    int clampPosition(int position) const;
    int coordinateOf(LPARAM lParam) const;
    void paint();

    bool m_vertical;
    HWND m_panes[2]{};
    int m_position = -1;
    double m_share = -1.0;
    int m_singlePane = kBothPanes;
    int m_barWidth;
    int m_minPane = 0;
    bool m_proportional = true;
    bool m_dragging = false;
    int m_dragOffset = 0;
};

} // namespace ui
