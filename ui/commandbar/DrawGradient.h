// The two-colour gradient of the side bar's band captions and the flat menus' margin.
#pragma once

#include <windows.h>

namespace ui {

// One GradientFill over rect: first colour at its top-left corner, second at its
// bottom-right; horizontal runs left to right, otherwise top to bottom.
bool DrawGradient(HDC dc, COLORREF first, COLORREF second, const RECT& rect, bool horizontal);

} // namespace ui
