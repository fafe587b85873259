/*
 * A rebar superclass that paints each band's caption itself: a gradient, a frame, an optional icon
 * and text. It keeps the bands from being dragged unless allowed, and subclasses its parent to
 * catch the bar's notifications. On WM_CREATE, InitBar sets a bold copy of the font and hooks the
 * parent. The hook answers band drags and reflects other notifications back to the bar, where
 * custom draw reaches DrawBand. Colours follow the system's caption colours until SetColors fixes
 * them.
 */
#include "console/frame/KRCBarImpl.h"

#include "ui/commandbar/DrawGradient.h"
#include "ui/Reflection.h"

// The bar sets an empty REBARINFO; the record has this size on the 32-bit build.
static_assert(sizeof(void*) != 4 || sizeof(REBARINFO) == 12, "REBARINFO is 12 bytes on the 32-bit build");

CKRCBarImpl::CKRCBarImpl()
    : m_gradientStart(GetSysColor(COLOR_GRADIENTACTIVECAPTION)), m_gradientEnd(GetSysColor(COLOR_ACTIVECAPTION)),
      m_frameColor(GetSysColor(COLOR_ACTIVECAPTION)), m_textColor(GetSysColor(COLOR_CAPTIONTEXT)),
      m_frameBrush(CreateSolidBrush(m_frameColor)), m_parentHook(*this)
{
}

CKRCBarImpl::~CKRCBarImpl()
{
    // The parent's hook is removed first, so the parent stops routing notifications to this object
    // before it goes away.
    if (m_parentHook.isSubclassing())
        m_parentHook.unsubclass();
    // The window goes before the font and brush it uses (members go after this body).
    if (m_hWnd != nullptr && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
}

HWND CKRCBarImpl::Create(HWND parent, const RECT& rect, const char* name, DWORD style, DWORD exStyle, UINT id,
                         void* param)
{
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_COOL_CLASSES};
    InitCommonControlsEx(&icc);
    // InitCommonControlsEx with the cool classes registers the rebar class, so it must run before
    // the superclass is built on that class.
    const ui::WindowClass* cls = ui::registerSuperclass(kClassName, REBARCLASSNAMEA);
    if (cls == nullptr)
        return nullptr;
    // A zero style means kDefaultStyle; kBarStyle and a client edge are always added.
    if (style == 0)
        style = kDefaultStyle;
    return create(*cls, parent, &rect, name, style | kBarStyle, exStyle | WS_EX_CLIENTEDGE,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CKRCBarImpl::AddBand(const char* text, HWND child, LPARAM record, bool maximize)
{
    // The new band goes at the end: its index is the current count, so the fourth band gets index
    // and id 3.
    UINT count = static_cast<UINT>(send(RB_GETBANDCOUNT));
    REBARBANDINFOA band{};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_STYLE | RBBIM_TEXT | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID | RBBIM_LPARAM;
    band.fStyle = RBBS_GRIPPERALWAYS;
    band.lpText = const_cast<char*>(text);
    band.hwndChild = child;
    band.cxMinChild = 0;
    band.cyMinChild = kBandMinChildHeight;
    band.cx = kBandLength;
    // Bands are only ever appended, so id and index stay the same.
    band.wID = count;
    band.lParam = record;
    BOOL inserted = static_cast<BOOL>(send(RB_INSERTBANDA, count, reinterpret_cast<LPARAM>(&band)));
    // Maximising is posted rather than sent, and it applies to band 0 whichever band was just
    // added.
    if (inserted && maximize)
        post(RB_MAXIMIZEBAND, 0, FALSE);
    return inserted;
}

void CKRCBarImpl::SetColors(COLORREF gradientStart, COLORREF gradientEnd, COLORREF frame)
{
    m_gradientStart = gradientStart;
    m_gradientEnd = gradientEnd;
    m_frameColor = frame;
    // If no new brush can be made, the previous brush stays in use.
    if (HBRUSH brush = CreateSolidBrush(frame))
        m_frameBrush.reset(brush);
    m_useSysColors = false;
}

void CKRCBarImpl::UpdateSysColors()
{
    SetColors(GetSysColor(COLOR_GRADIENTACTIVECAPTION), GetSysColor(COLOR_ACTIVECAPTION),
              GetSysColor(COLOR_ACTIVECAPTION));
    // SetColors clears the flag, so it is set again afterwards; DrawBand then reloads the system
    // colours on every paint.
    m_useSysColors = true;
}

HFONT CKRCBarImpl::CreateBoldFont(HFONT font)
{
    LOGFONTA face{};
    HGDIOBJ source = font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT);
    if (GetObjectA(source, sizeof(face), &face) == 0)
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(face), &face);
    face.lfWeight = FW_BOLD;
    return CreateFontIndirectA(&face);
}

void CKRCBarImpl::InitBar()
{
    REBARINFO info{};
    info.cbSize = sizeof(info);
    send(RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info));

    // A rebar need not have a font yet; the captions then take the default GUI font's.
    HFONT bold = CreateBoldFont(font());
    if (bold != nullptr) {
        // The bar takes the bold font, and m_boldFont holds the handle from then on.
        setFont(bold, true);
        m_boldFont.reset(bold);
    }

    // Unsubclassing first lets InitBar run again without adding a second hook to the parent.
    if (m_parentHook.isSubclassing())
        m_parentHook.unsubclass();
    m_parentHook.subclass(parent());
}

void CKRCBarImpl::OnSize()
{
    RECT client = clientRect();
    UINT count = static_cast<UINT>(send(RB_GETBANDCOUNT));
    for (UINT index = 0; index < count; ++index) {
        REBARBANDINFOA band{};
        band.cbSize = sizeof(band);
        band.fMask = RBBIM_CHILDSIZE;
        band.cxMinChild = 0;
        band.cyMinChild = static_cast<UINT>(client.right - client.left);
        send(RB_SETBANDINFOA, index, reinterpret_cast<LPARAM>(&band));
    }
}

LRESULT CKRCBarImpl::OnCustomDraw(NMCUSTOMDRAW* draw)
{
    switch (draw->dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        DrawBand(draw);
        // CDRF_SKIPDEFAULT stops the rebar's own drawing, so each band shows only what DrawBand
        // paints.
        return CDRF_SKIPDEFAULT;
    default:
        return 0;
    }
}

void CKRCBarImpl::DrawBand(NMCUSTOMDRAW* draw)
{
    if (m_useSysColors)
        UpdateSysColors();
    HDC dc = draw->hdc;
    RECT rect = draw->rc;
    ui::DrawGradient(dc, m_gradientStart, m_gradientEnd, rect, false);
    FrameRect(dc, &rect, m_frameBrush.get());

    // dwItemSpec is mapped as an id to an index; when that fails it is used as the index itself,
    // which matches AddBand, where id and index are equal.
    int index = static_cast<int>(send(RB_IDTOINDEX, draw->dwItemSpec));
    if (index < 0)
        index = static_cast<int>(draw->dwItemSpec);
    char text[kCaptionTextMax] = "";
    REBARBANDINFOA band{};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_TEXT | RBBIM_IMAGE;
    band.lpText = text;
    band.cch = kCaptionTextMax;
    band.iImage = -1;
    if (!send(RB_GETBANDINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&band)))
        text[0] = '\0';
    REBARINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = RBIM_IMAGELIST;
    send(RB_GETBARINFO, 0, reinterpret_cast<LPARAM>(&info));

    RECT textRect = rect;
    int bandHeight = rect.bottom - rect.top;
    int iconOffset = 0;
    if (info.himl != nullptr) {
        int iconWidth = 0, iconHeight = 0;
        ImageList_GetIconSize(info.himl, &iconWidth, &iconHeight);
        // With an image list, the text moves right by a square as tall as the band and the icon is
        // centred in it: a band height of 24 and an icon width of 16 give an offset of 4 on both
        // axes.
        textRect.left += bandHeight;
        iconOffset = (bandHeight - iconWidth) / 2;
    }

    HGDIOBJ oldFont = SelectObject(dc, font());
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(dc, m_textColor);
    SIZE blank{};
    GetTextExtentPoint32A(dc, " ", 1, &blank);
    // The width of one blank keeps the caption clear of the left edge or the icon.
    textRect.left += blank.cx;
    // The caption is the snap-in's name as it is: an ampersand in it is no mnemonic.
    DrawTextA(dc, text, -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | m_textFormat);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);

    if (info.himl != nullptr && band.iImage >= 0)
        ImageList_Draw(info.himl, band.iImage, dc, rect.left + iconOffset, rect.top + iconOffset, ILD_NORMAL);
}

bool CKRCBarImpl::onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (msg) {
    case WM_CREATE:
        result = defaultProc(msg, wParam, lParam);
        if (result != -1)
            InitBar();
        return true;
    case WM_SETCURSOR:
        // No sizing cursors over grippers or edges: the bands do not move.
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        result = TRUE;
        return true;
    case WM_SIZE:
        // The default handler sizes the bar first; OnSize then sets each band's child size from
        // the new client width.
        result = defaultProc(msg, wParam, lParam);
        OnSize();
        return true;
    case ui::kReflectedNotify: {
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        if (header != nullptr && header->code == static_cast<UINT>(NM_CUSTOMDRAW)) {
            result = OnCustomDraw(reinterpret_cast<NMCUSTOMDRAW*>(lParam));
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

bool CKRCBarImpl::ParentHook::onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (msg != WM_NOTIFY)
        return false;
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (header == nullptr || header->hwndFrom != m_bar.handle() || m_bar.handle() == nullptr)
        return false;
    if (header->code == static_cast<UINT>(RBN_BEGINDRAG)) {
        // A nonzero result refuses RBN_BEGINDRAG, so bands move only while m_allowBandDrag is set.
        result = m_bar.m_allowBandDrag ? 0 : 1;
        return true;
    }
    // Every other notification from the bar is reflected back to it, where onMessage handles
    // custom draw; it is not passed on to the parent's own handler.
    result = ui::reflectNotify(wParam, lParam);
    return true;
}
