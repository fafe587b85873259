// A window's client area as the window paints it (WM_PRINTCLIENT, background
// included) into a 32-bit bitmap, for tests that look at what was drawn.
#pragma once

#include <windows.h>

#include <vector>
#include "handles/GdiHandles.h"

namespace ui_test {

// Pixels row by row from the top, each 0x00RRGGBB.
struct PrintedClient {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;

    DWORD at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

// A colour in the pixels' form.
inline DWORD pixelOf(COLORREF colour)
{
    return (static_cast<DWORD>(GetRValue(colour)) << 16) | (static_cast<DWORD>(GetGValue(colour)) << 8) |
        GetBValue(colour);
}

inline PrintedClient printClient(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    PrintedClient printed;
    printed.width = client.right;
    printed.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const handles::MemoryDC dc(CreateCompatibleDC(nullptr));
    const handles::Bitmap bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap) {
        HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
        const auto* pixels = static_cast<const DWORD*>(bits);
        printed.pixels.assign(pixels, pixels + static_cast<size_t>(client.right) * client.bottom);
        SelectObject(dc.get(), old);
    } else {
        printed.width = printed.height = 0;
    }
    return printed;
}

} // namespace ui_test
