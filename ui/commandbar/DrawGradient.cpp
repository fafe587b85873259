/*
 * Fills a rectangle with a two-colour GradientFill: the colours become vertices at the rectangle's
 * opposite corners, and one GRADIENT_RECT names which vertex is the upper-left one.
 */
#include "ui/commandbar/DrawGradient.h"

namespace ui {

namespace {

TRIVERTEX Vertex(LONG x, LONG y, COLORREF colour)
{
    // Each 8-bit channel is shifted into the high byte, so 0xFF becomes 0xFF00 and 0x80 becomes
    // 0x8000; Alpha stays 0.
    TRIVERTEX vertex{};
    vertex.x = x;
    vertex.y = y;
    // GradientFill takes 16-bit channels.
    vertex.Red = static_cast<COLOR16>(GetRValue(colour) << 8);
    vertex.Green = static_cast<COLOR16>(GetGValue(colour) << 8);
    vertex.Blue = static_cast<COLOR16>(GetBValue(colour) << 8);
    vertex.Alpha = 0;
    return vertex;
}

} // namespace

bool DrawGradient(HDC dc, COLORREF first, COLORREF second, const RECT& rect, bool horizontal)
{
    TRIVERTEX vertices[2] = {Vertex(rect.left, rect.top, first), Vertex(rect.right, rect.bottom, second)};
    GRADIENT_RECT mesh{};
    if (horizontal) {
        mesh.UpperLeft = 0;
        mesh.LowerRight = 1;
    } else {
        mesh.UpperLeft = 1;
        mesh.LowerRight = 0;
    }
    return GradientFill(dc, vertices, 2, &mesh, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V) != FALSE;
}

} // namespace ui
