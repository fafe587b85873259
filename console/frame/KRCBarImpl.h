// The side bar: a vertical rebar of our own window class ("KRC_BarCtrl", a superclass
// of the rebar) that paints its band captions itself in the active caption's colours.
// Each snap-in that offers one gets a band; the band's lParam is the snap-in's record.
#pragma once

#include "handles/GdiHandles.h"
#include "ui/WindowImpl.h"

#include <commctrl.h>

class CKRCBarImpl : public ui::WindowImpl {
public:
    static constexpr const char* kClassName = "KRC_BarCtrl";
    // CCS_TOP | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | CCS_VERT | RBS_VARHEIGHT
    // | RBS_FIXEDORDER | RBS_VERTICALGRIPPER, always added to the creation style.
    static constexpr DWORD kBarStyle = 0x4ACD;
    static constexpr DWORD kDefaultStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    static constexpr UINT kCaptionTextMax = 128;
    static constexpr int kBandLength = 42;
    static constexpr UINT kBandMinChildHeight = 10;

    CKRCBarImpl();
    ~CKRCBarImpl() override;

    // style 0 takes kDefaultStyle; kBarStyle and WS_EX_CLIENTEDGE are always added.
    HWND Create(HWND parent, const RECT& rect, const char* name = nullptr, DWORD style = 0, DWORD exStyle = 0,
                UINT id = 0, void* param = nullptr);

    // Appends a band for a snap-in: its name, its window and its record. With maximize,
    // band 0 is maximised once the insertion is through. Non-zero when inserted.
    BOOL AddBand(const char* text, HWND child, LPARAM record, bool maximize);

    // Fixed caption colours; the captions stop following the system's.
    void SetColors(COLORREF gradientStart, COLORREF gradientEnd, COLORREF frame);
    // The system's caption colours, followed from now on.
    void UpdateSysColors();

    void SetAllowBandDrag(bool allow) { m_allowBandDrag = allow; }
    // DrawText flags added to DT_SINGLELINE | DT_VCENTER for the captions.
    void SetTextFormat(UINT format) { m_textFormat = format; }

    COLORREF GradientStart() const { return m_gradientStart; }
    COLORREF GradientEnd() const { return m_gradientEnd; }
    COLORREF FrameColor() const { return m_frameColor; }

    // A bold copy of the font; the default GUI font's when font is nullptr (a rebar
    // that has no font of its own yet). The caller deletes it.
    static HFONT CreateBoldFont(HFONT font);

protected:
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // Sees the notifications the bar sends to its parent (directly, or passed on by a
    // splitter that the bar was moved into) and hands them back to the bar.
    class ParentHook : public ui::WindowImpl {
    public:
        explicit ParentHook(CKRCBarImpl& bar) : m_bar(bar) {}

    protected:
        bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    private:
        CKRCBarImpl& m_bar;
    };

    void InitBar();
    LRESULT OnCustomDraw(NMCUSTOMDRAW* draw);
    void DrawBand(NMCUSTOMDRAW* draw);
    void OnSize();

    COLORREF m_gradientStart;
    COLORREF m_gradientEnd;
    COLORREF m_frameColor;
    COLORREF m_textColor;
    handles::Brush m_frameBrush;
    bool m_useSysColors = true;
    UINT m_textFormat = 0;
    bool m_allowBandDrag = false;
    handles::Font m_boldFont;
    ParentHook m_parentHook;
};
