// Owners of the window system's drawing objects, image lists, menus and icons (see
// Owned.h for why they exist). A menu that a window or another menu holds is
// destroyed with its holder, so only a menu nobody holds (a context menu loaded for
// one TrackPopupMenu) is given to an owner.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "handles/Owned.h"

namespace handles {

template <class Object> struct GdiTraits {
    using Handle = Object;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle object) { DeleteObject(object); }
};
struct ImageListTraits {
    using Handle = HIMAGELIST;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle images) { ImageList_Destroy(images); }
};
struct MenuTraits {
    using Handle = HMENU;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle menu) { DestroyMenu(menu); }
};
struct IconTraits {
    using Handle = HICON;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle icon) { DestroyIcon(icon); }
};
// A memory device context made with CreateCompatibleDC.
struct MemoryDCTraits {
    using Handle = HDC;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle dc) { DeleteDC(dc); }
};

template <class Object> using GdiObject = Owned<GdiTraits<Object>>;
using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;
using Bitmap = GdiObject<HBITMAP>;
using ImageList = Owned<ImageListTraits>;
using Menu = Owned<MenuTraits>;
using Icon = Owned<IconTraits>;
using MemoryDC = Owned<MemoryDCTraits>;

// A window's device context from GetDC (or one got from GetDCEx or GetWindowDC and
// handed over), given back with ReleaseDC, which needs the window too, so it does not
// fit Owned's one-handle shape.
class WindowDC {
public:
    explicit WindowDC(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    WindowDC(HWND window, HDC dc) : m_window(window), m_dc(dc) {}
    ~WindowDC()
    {
        if (m_dc != nullptr)
            ReleaseDC(m_window, m_dc);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    HWND m_window;
    HDC m_dc;
};

} // namespace handles
