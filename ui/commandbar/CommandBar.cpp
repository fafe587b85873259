/*
 * Turns a toolbar superclass into a menu bar. attachMenu makes one drop-down button per popup of a
 * menu, and trackButton runs TrackPopupMenuEx under the pressed button; it loops while the
 * arrow-key handling stores a neighbour in m_nextButton and ends the current menu. Two per-thread
 * hooks work together: a WH_GETMESSAGE hook shared by all the thread's bars turns Alt+mnemonic
 * keystrokes into a registered message posted to the matching bar, and a WH_MSGFILTER hook,
 * present only while tracking, sends Left and Right to t_trackingBar. During tracking,
 * WM_INITMENUPOPUP converts each popup's items to owner-drawn through m_ownerDrawn, and they are
 * restored once TrackPopupMenuEx returns. Commands and selections go on to the parent, whose
 * subclass hands its WM_NOTIFY to onParentNotify.
 */
#include "ui/commandbar/CommandBar.h"

#include "ui/commandbar/MenuText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ui {
namespace {

// The bar whose popup is being tracked on this thread, for the message-filter hook.
thread_local CommandBar* t_trackingBar = nullptr;

// The thread's bars and the hook that watches every message its loops take out, for
// the Alt+letter shortcuts.
thread_local std::vector<CommandBar*> t_bars;
// Non-null only while t_bars is non-empty: watchKeyboard installs it for the first bar and removes
// it after the last one leaves.
thread_local HHOOK t_keyboardHook = nullptr;

// In the user's code page, as the menu shows the letter.
char upperCase(char letter)
{
    // CharUpperBuffA converts exactly the count given (1) in place, so only buffer[0] is read and
    // changed.
    char buffer[2] = {letter, '\0'};
    CharUpperBuffA(buffer, 1);
    return buffer[0];
}

UINT openButtonMessage()
{
    // The function-local static registers the name once; every bar in the process then compares
    // against the same message id.
    static const UINT message = RegisterWindowMessageA("VOS.ui.CommandBar.OpenButton");
    return message;
}

} // namespace

// m_parentHook only keeps a reference to this bar here; it subclasses the parent later, in create.
CommandBar::CommandBar() : m_parentHook(*this)
{
}

CommandBar::~CommandBar()
{
    // Undoes create in reverse: leave the Alt watch, which may drop the thread hook; release the
    // parent; destroy the window if it still exists; give back any converted popups. watchKeyboard
    // returns early when not watching, so it is harmless after onFinalMessage has already run.
    watchKeyboard(false);
    if (m_parentHook.isSubclassing())
        m_parentHook.unsubclass();
    if (m_hWnd != nullptr && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
    m_ownerDrawn.restore();
}

HWND CommandBar::create(const char* className, HWND parent, const RECT* rect, DWORD style, UINT id)
{
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    // On failure nothing has been hooked or subclassed yet, so returning nullptr leaves no state
    // behind.
    const WindowClass* cls = registerSuperclass(className, TOOLBARCLASSNAMEA);
    if (cls == nullptr)
        return nullptr;
    HWND wnd = WindowImpl::create(*cls, parent, rect, nullptr, style, 0,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
    if (wnd == nullptr)
        return nullptr;
    // The toolbar must learn the TBBUTTON layout before attachMenu sends TB_ADDBUTTONSA.
    send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));

    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof(metrics);
    // If the metrics query or CreateFontIndirectA fails, m_menuFont stays empty and the toolbar
    // keeps its own font; measureItem and drawItem then use DEFAULT_GUI_FONT.
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        m_menuFont.reset(CreateFontIndirectA(&metrics.lfMenuFont));
    if (m_menuFont)
        setFont(m_menuFont.get(), false);
    BOOL cues = TRUE;
    // If the query fails, m_keyboardCues keeps its initial true; when false, drawItem hides the
    // mnemonic underlines with DT_HIDEPREFIX.
    if (SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &cues, 0))
        m_keyboardCues = cues != FALSE;

    // The parent subclass is what routes the parent's WM_NOTIFY to onParentNotify; watchKeyboard
    // enrols the bar for Alt shortcuts.
    m_parentHook.subclass(parent);
    watchKeyboard(true);
    return wnd;
}

void CommandBar::watchKeyboard(bool on)
{
    // The guard makes repeated calls no-ops, so t_bars never holds a bar twice and both the
    // destructor and onFinalMessage may call this.
    if (on == m_watchingKeyboard)
        return;
    m_watchingKeyboard = on;
    if (on) {
        t_bars.push_back(this);
        // Later bars only join t_bars. If SetWindowsHookExA fails, the handle stays null and the
        // next bar to start watching tries again.
        if (t_keyboardHook == nullptr)
            t_keyboardHook = SetWindowsHookExA(WH_GETMESSAGE, &CommandBar::keyboardWatch, nullptr,
                                               GetCurrentThreadId());
        return;
    }
    t_bars.erase(std::remove(t_bars.begin(), t_bars.end(), this), t_bars.end());
    if (t_bars.empty() && t_keyboardHook != nullptr) {
        // A plain handle: a thread_local owner would add a close at thread exit that
        // nothing needs.
        UnhookWindowsHookEx(t_keyboardHook);
        t_keyboardHook = nullptr;
    }
}

LRESULT CALLBACK CommandBar::keyboardWatch(int code, WPARAM wParam, LPARAM lParam)
{
    // Only messages actually taken out of the queue are handled, so a message that is peeked but
    // left in place is not acted on twice.
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        // While a popup is tracked its own loop handles the keys.
        if (msg->message == WM_SYSCHAR && msg->hwnd != nullptr && t_trackingBar == nullptr) {
            // Only visible, enabled bars in the same top-level window as the keystroke's target
            // compete, and the first one in t_bars order whose menu has the letter takes it.
            HWND root = GetAncestor(msg->hwnd, GA_ROOT);
            for (CommandBar* bar : t_bars) {
                HWND wnd = bar->handle();
                if (wnd == nullptr || !IsWindowVisible(wnd) || !IsWindowEnabled(wnd) ||
                    GetAncestor(wnd, GA_ROOT) != root)
                    continue;
                int index = bar->mnemonicButton(static_cast<char>(msg->wParam));
                if (index < 0)
                    continue;
                // Taken: the window never sees the keystroke, and the popup opens from
                // the bar's own message, outside this hook.
                msg->message = WM_NULL;
                // wParam carries the button index, which onMessage hands to trackButton.
                PostMessageA(wnd, openButtonMessage(), static_cast<WPARAM>(index), 0);
                break;
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

int CommandBar::mnemonicButton(char letter) const
{
    // The letter is compared after upper-casing both sides, so it matches either case. Per item
    // only the first real mnemonic counts: "&&" is an escaped ampersand and is skipped, and the
    // first '&' followed by another character decides that item either way. For "Save && &Exit",
    // '&' at 5 is followed by '&', so the search resumes from 7, finds '&' at 8, and 'E' matches
    // 'e'. A lone trailing '&' fails at + 1 < size and ends the search.
    if (m_menu == nullptr)
        return -1;
    char wanted = upperCase(letter);
    int count = GetMenuItemCount(m_menu);
    for (int i = 0; i < count; ++i) {
        std::string text = itemTextAt(m_menu, static_cast<UINT>(i));
        for (size_t at = text.find('&'); at != std::string::npos && at + 1 < text.size(); at = text.find('&', at + 2)) {
            if (text[at + 1] == '&')
                continue;
            if (upperCase(text[at + 1]) == wanted)
                return i;
            break;
        }
    }
    return -1;
}

bool CommandBar::attachMenu(HMENU menu)
{
    // Buttons are deleted from the last index down, so each index stays valid while the others go.
    for (int count = static_cast<int>(send(TB_BUTTONCOUNT)); count > 0; --count)
        send(TB_DELETEBUTTON, static_cast<WPARAM>(count - 1));
    m_menu = menu;
    if (menu == nullptr)
        return true;
    int popups = GetMenuItemCount(menu);
    std::vector<std::string> texts;
    // All texts are stored before any c_str() is taken, because growing the vector could move
    // short strings and leave earlier pointers dangling.
    for (int i = 0; i < popups; ++i)
        texts.push_back(itemTextAt(menu, static_cast<UINT>(i)));
    // A failed GetMenuItemCount returns -1; max keeps the size at 0, both loops then skip, and the
    // call returns true with no buttons.
    std::vector<TBBUTTON> buttons(static_cast<size_t>(std::max(popups, 0)));
    for (int i = 0; i < popups; ++i) {
        TBBUTTON& button = buttons[static_cast<size_t>(i)];
        button.iBitmap = I_IMAGENONE;
        // Button i gets the command id kFirstButtonId + i, which trackButton rebuilds for
        // TB_PRESSBUTTON.
        button.idCommand = static_cast<int>(kFirstButtonId) + i;
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = BTNS_BUTTON | BTNS_DROPDOWN | BTNS_AUTOSIZE;
        button.iString = reinterpret_cast<INT_PTR>(texts[static_cast<size_t>(i)].c_str());
    }
    // On failure m_menu is already set to the new menu and the old buttons are gone.
    if (popups > 0 && !send(TB_ADDBUTTONSA, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())))
        return false;
    send(TB_AUTOSIZE);
    return true;
}

void CommandBar::trackButton(int index)
{
    m_nextButton = index;
    // Each pass clears m_nextButton, so only onArrowKey, running during that pass's tracking, can
    // request another. Example with three popups: button 2 open, Right sets (2+1)%3 = 0, EndMenu
    // makes TrackPopupMenuEx return, button 2 is released and the loop opens popup 0.
    while (m_nextButton >= 0) {
        int current = m_nextButton;
        m_nextButton = -1;
        HMENU popup = m_menu != nullptr ? GetSubMenu(m_menu, current) : nullptr;
        // An index beyond the menu, or an item without a popup, ends the loop without opening
        // anything.
        if (popup == nullptr)
            break;
        WPARAM id = kFirstButtonId + static_cast<UINT>(current);
        m_openButton = current;
        send(TB_PRESSBUTTON, id, TRUE);
        RECT rect{};
        send(TB_GETITEMRECT, static_cast<WPARAM>(current), reinterpret_cast<LPARAM>(&rect));
        // The rectangle in screen coordinates both places the popup at the button's bottom-left
        // and, as rcExclude, keeps the popup from covering the button.
        MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
        TPMPARAMS params{};
        params.cbSize = sizeof(params);
        params.rcExclude = rect;
        // Cleared so onArrowKey may switch buttons; trackPopupMenu sets it for context menus,
        // where arrows never switch.
        m_contextMenu = false;
        doTrackPopupMenu(popup, TPM_LEFTBUTTON | TPM_VERTICAL | TPM_LEFTALIGN | TPM_TOPALIGN, rect.left, rect.bottom,
                         &params);
        send(TB_PRESSBUTTON, id, FALSE);
        m_openButton = -1;
    }
}

int CommandBar::trackPopupMenu(HMENU menu, UINT flags, int x, int y, TPMPARAMS* params)
{
    m_contextMenu = true;
    int result = doTrackPopupMenu(menu, flags, x, y, params);
    m_contextMenu = false;
    return result;
}

int CommandBar::doTrackPopupMenu(HMENU menu, UINT flags, int x, int y, TPMPARAMS* params)
{
    // The previous tracking bar is saved and restored, so when tracking nests on this thread the
    // filter hook goes back to the outer bar afterwards.
    CommandBar* outer = t_trackingBar;
    t_trackingBar = this;
    // Reset so that selection state left over from an earlier tracking cannot block the arrow keys
    // in this one.
    m_selectedMenu = nullptr;
    m_selectedOpensSubmenu = false;
    // m_menuActive gates the owner-draw conversion in WM_INITMENUPOPUP, so popups are only
    // converted during this tracking.
    m_menuActive = true;
    m_filterHook.reset(SetWindowsHookExA(WH_MSGFILTER, &CommandBar::menuFilter, nullptr, GetCurrentThreadId()));
    // The bar is the owner, so the popup's WM_INITMENUPOPUP, WM_MENUSELECT, owner-draw and
    // WM_COMMAND messages arrive in onMessage.
    int result = static_cast<int>(TrackPopupMenuEx(menu, flags, x, y, m_hWnd, params));
    m_filterHook.reset();
    m_menuActive = false;
    t_trackingBar = outer;
    m_ownerDrawn.restore();
    return result;
}

LRESULT CALLBACK CommandBar::menuFilter(int code, WPARAM wParam, LPARAM lParam)
{
    CommandBar* bar = t_trackingBar;
    // MSGF_MENU marks messages of the menu's own modal loop; returning TRUE drops the keystroke so
    // the menu does not also act on it.
    if (code == MSGF_MENU && bar != nullptr) {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg->message == WM_KEYDOWN && (msg->wParam == VK_LEFT || msg->wParam == VK_RIGHT) &&
            bar->onArrowKey(static_cast<UINT>(msg->wParam)))
            return TRUE;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool CommandBar::onArrowKey(UINT key)
{
    // Context menus, a closed bar or no menu leave the arrows to the menu itself.
    if (m_contextMenu || m_openButton < 0 || m_menu == nullptr)
        return false;
    int count = GetMenuItemCount(m_menu);
    // With fewer than two popups there is no neighbour, so the menu keeps the key.
    if (count < 2)
        return false;
    HMENU top = GetSubMenu(m_menu, m_openButton);
    if (key == VK_LEFT) {
        // In a submenu Left closes the submenu, as menus do.
        if (m_selectedMenu != nullptr && m_selectedMenu != top)
            return false;
        // Adding count keeps the operand non-negative before %. Example with four popups: Left
        // from 0 gives (0+4-1)%4 = 3, wrapping to the last button.
        m_nextButton = (m_openButton + count - 1) % count;
    } else {
        // Right on an item with a submenu opens it.
        if (m_selectedOpensSubmenu)
            return false;
        m_nextButton = (m_openButton + 1) % count;
    }
    EndMenu();
    return true;
}

void CommandBar::measureItem(MEASUREITEMSTRUCT* measure, const MenuItemRecord& record)
{
    // A separator takes no width and half the height of a menu bar.
    if (record.savedType & MFT_SEPARATOR) {
        measure->itemWidth = 0;
        measure->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENU) / 2);
        return;
    }
    RECT rect{};
    {
        // The inner block ends the DC's lifetime before the sizes are stored.
        const handles::WindowDC dc(m_hWnd);
        HGDIOBJ oldFont = SelectObject(dc.get(), m_menuFont ? m_menuFont.get() : GetStockObject(DEFAULT_GUI_FONT));
        DrawTextA(dc.get(), record.text, -1, &rect, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_CALCRECT | DT_EXPANDTABS);
        SelectObject(dc.get(), oldFont);
    }
    // m_buttonSize.cx is added twice, once for the check column on the left and once for the
    // margin on the right, matching the text rectangle in drawItem. Height example: 16 px of text
    // + 6 = 22, which beats cy 21.
    measure->itemWidth = static_cast<UINT>(rect.right - rect.left + 2 * m_buttonSize.cx);
    measure->itemHeight = static_cast<UINT>(std::max<LONG>(rect.bottom - rect.top + 6, m_buttonSize.cy));
}

void CommandBar::drawItem(DRAWITEMSTRUCT* draw, const MenuItemRecord& record)
{
    HDC dc = draw->hDC;
    RECT rect = draw->rcItem;
    bool selected = (draw->itemState & ODS_SELECTED) != 0;
    bool grayed = (draw->itemState & ODS_GRAYED) != 0;
    // Only enabled items get the highlight; a selected grayed item keeps the menu colour.
    FillRect(dc, &rect, GetSysColorBrush(selected && !grayed ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (record.savedType & MFT_SEPARATOR) {
        RECT line = rect;
        line.top += (rect.bottom - rect.top) / 2;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    if (draw->itemState & ODS_CHECKED) {
        RECT box{rect.left, rect.top, rect.left + m_buttonSize.cx, rect.bottom};
        // The check or radio bullet fills the left column, m_buttonSize.cx wide.
        DrawFrameControl(dc, &box, DFC_MENU, (record.savedType & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
    }
    HGDIOBJ oldFont = SelectObject(dc, m_menuFont ? m_menuFont.get() : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    RECT textRect = rect;
    textRect.left += m_buttonSize.cx + 4;
    textRect.right -= m_buttonSize.cx;
    std::string text = record.text != nullptr ? record.text : "";
    // The text splits at its first tab: the label goes left and the accelerator is drawn
    // right-aligned in the same rectangle, so "&Open\tCtrl+O" shows "Open" left and "Ctrl+O"
    // right.
    size_t tab = text.find('\t');
    // With cues off, DT_HIDEPREFIX still treats '&' as a prefix but draws no underline.
    UINT flags = DT_SINGLELINE | DT_VCENTER | (m_keyboardCues ? 0u : static_cast<UINT>(DT_HIDEPREFIX));
    DrawTextA(dc, text.substr(0, tab).c_str(), -1, &textRect, flags | DT_LEFT);
    if (tab != std::string::npos)
        DrawTextA(dc, text.substr(tab + 1).c_str(), -1, &textRect, flags | DT_RIGHT);
    SelectObject(dc, oldFont);
}

bool CommandBar::onParentNotify(NMHDR*, LRESULT&)
{
    // The base takes no notification; derived bars override this.
    return false;
}

void CommandBar::onFinalMessage(HWND)
{
    // Once the window is gone the Alt watch and the parent subclass are dropped; the destructor
    // checks both again, so nothing is undone twice.
    watchKeyboard(false);
    if (m_parentHook.isSubclassing())
        m_parentHook.unsubclass();
}

bool CommandBar::onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // The registered id is not a constant, so it cannot be a case label and is tested before the
    // switch.
    if (msg == openButtonMessage()) {
        trackButton(static_cast<int>(wParam));
        result = 0;
        return true;
    }
    switch (msg) {
    case WM_LBUTTONDOWN: {
        // The casts to short keep negative client coordinates signed.
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        int index = static_cast<int>(send(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&point)));
        // TB_HITTEST returns a negative index for points that are not on a button; those clicks,
        // and indices past the menu's items, are left to the toolbar.
        if (index < 0 || m_menu == nullptr || index >= GetMenuItemCount(m_menu))
            return false;
        trackButton(index);
        result = 0;
        return true;
    }
    case WM_INITMENUPOPUP:
        // A non-zero high word marks the window menu, which is neither forwarded nor converted
        // here.
        if (HIWORD(lParam) != 0)
            return false;
        // The parent updates the items first (checks, greying), then they are converted.
        SendMessageA(parent(), msg, wParam, lParam);
        if (m_menuActive)
            m_ownerDrawn.convert(reinterpret_cast<HMENU>(wParam), m_images != nullptr ? &m_imageCommands : nullptr);
        result = 0;
        return true;
    case WM_MENUSELECT:
        // The closing notice (flags 0xFFFF with a null menu) leaves the last selection in place;
        // the parent still receives every WM_MENUSELECT and its result is returned.
        if (HIWORD(wParam) != 0xFFFF || lParam != 0) {
            m_selectedMenu = reinterpret_cast<HMENU>(lParam);
            m_selectedOpensSubmenu = (HIWORD(wParam) & MF_POPUP) != 0;
        }
        result = SendMessageA(parent(), msg, wParam, lParam);
        return true;
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // Only menu items that carry a record from OwnerDrawnMenus are drawn here; any other
        // owner-draw request goes to default handling.
        const MenuItemRecord* record = measure->CtlType == ODT_MENU ? OwnerDrawnMenus::recordOf(measure->itemData)
                                                                    : nullptr;
        if (record == nullptr)
            return false;
        measureItem(measure, *record);
        result = TRUE;
        return true;
    }
    case WM_DRAWITEM: {
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        const MenuItemRecord* record = draw->CtlType == ODT_MENU ? OwnerDrawnMenus::recordOf(draw->itemData) : nullptr;
        if (record == nullptr)
            return false;
        drawItem(draw, *record);
        result = TRUE;
        return true;
    }
    case WM_COMMAND:
        // The popup's commands (the bar owns the tracking) belong to the parent.
        if (lParam == 0) {
            result = SendMessageA(parent(), msg, wParam, lParam);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool CommandBar::ParentHook::onMessage(UINT msg, WPARAM, LPARAM lParam, LRESULT& result)
{
    // Only WM_NOTIFY with a header is offered to the bar; a false result leaves the message to the
    // parent.
    if (msg != WM_NOTIFY || lParam == 0)
        return false;
    return m_bar.onParentNotify(reinterpret_cast<NMHDR*>(lParam), result);
}

} // namespace ui
