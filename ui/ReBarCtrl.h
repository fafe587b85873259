// Typed calls of a rebar.
#pragma once

#include "ui/CommonControls.h"
#include "ui/Window.h"

namespace ui {

// Wraps a rebar window; each call sends one message to m_hWnd.
class ReBarCtrl : public Window {
public:
    using Window::Window;
    HWND create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle = 0, UINT id = 0)
    {
        m_hWnd = createControl(REBARCLASSNAMEA, parent, rect, style, exStyle, id);
        return m_hWnd;
    }
    UINT bandCount() const { return static_cast<UINT>(send(RB_GETBANDCOUNT)); }
    // index -1 appends.
    bool insertBand(int index, REBARBANDINFOA& band) const
    {
        // cbSize is filled in on every call. The caller supplies all other fields, including the
        // mask that chooses which fields are read or written.
        band.cbSize = sizeof(band);
        // The rebar answers nonzero on success.
        return send(RB_INSERTBANDA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&band)) != 0;
    }
    bool bandInfo(UINT index, REBARBANDINFOA& band) const
    {
        band.cbSize = sizeof(band);
        // The band is read into the caller's structure, limited to the fields the caller's mask
        // selects.
        return send(RB_GETBANDINFOA, index, reinterpret_cast<LPARAM>(&band)) != 0;
    }
    bool setBandInfo(UINT index, REBARBANDINFOA& band) const
    {
        band.cbSize = sizeof(band);
        return send(RB_SETBANDINFOA, index, reinterpret_cast<LPARAM>(&band)) != 0;
    }
    bool barInfo(REBARINFO& info) const
    {
        info.cbSize = sizeof(info);
        // The same cbSize rule applies to the bar-wide REBARINFO.
        return send(RB_GETBARINFO, 0, reinterpret_cast<LPARAM>(&info)) != 0;
    }
    bool setBarInfo(REBARINFO& info) const
    {
        info.cbSize = sizeof(info);
        return send(RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info)) != 0;
    }
    // The bool is sent as TRUE or FALSE in lParam.
    void maximizeBand(UINT index, bool ideal) const { send(RB_MAXIMIZEBAND, index, ideal ? TRUE : FALSE); }
    int idToIndex(UINT id) const { return static_cast<int>(send(RB_IDTOINDEX, id)); }
    RECT bandRect(UINT index) const
    {
        RECT rect{};
        // The send's answer is ignored, so a failed call gives the zeroed rectangle.
        send(RB_GETRECT, index, reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
};

} // namespace ui
