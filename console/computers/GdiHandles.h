// Owners of the GDI and common-control handles the Computer Manager keeps.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <type_traits>

// Lets a unique_ptr own an HFONT, so the font is deleted with DeleteObject when its holder is
// reset or destroyed.
struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// Image lists are released through ImageList_Destroy, not DeleteObject.
struct ImageListDeleter {
    void operator()(HIMAGELIST images) const { ImageList_Destroy(images); }
};
using ImageListHandle = std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDeleter>;

// Menus are freed with DestroyMenu, which also destroys their submenus.
struct MenuDeleter {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;
