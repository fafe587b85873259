// A menu bar made of toolbar buttons: one button per popup of a menu, each dropping its
// popup. While a popup is tracked its items are owner-drawn (the record below carries
// what they were), Left and Right move to the neighbouring button's popup, and the
// chosen command goes to the bar's parent. Alt and a button's mnemonic, typed anywhere
// in the bar's top-level window, open that button's popup (whatever loop is running:
// a dialog's modal loop too). Derived bars change the look through the
// virtual measureItem / drawItem / doTrackPopupMenu and see their parent's
// notifications through onParentNotify.
#pragma once

#include "handles/GdiHandles.h"
#include "handles/WinHandles.h"
#include "ui/commandbar/OwnerDrawnMenus.h"
#include "ui/WindowImpl.h"

#include <commctrl.h>

#include <vector>

namespace ui {

class CommandBar : public WindowImpl {
public:
    static constexpr UINT kFirstButtonId = 0xF100;
    static constexpr DWORD kDefaultStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

    CommandBar();
    ~CommandBar() override;

    // A toolbar superclass named className (registered on first use).
    HWND create(const char* className, HWND parent, const RECT* rect, DWORD style = kDefaultStyle, UINT id = 0);

    // One button per popup of menu, which the bar uses but does not own.
    bool attachMenu(HMENU menu);
    HMENU menu() const { return m_menu; }

    // Opens the popup of button index under the button, and goes on to the neighbour
    // when the user moves there with the arrow keys.
    void trackButton(int index);
    // A context menu through the bar's tracking (owner-drawn items included).
    int trackPopupMenu(HMENU menu, UINT flags, int x, int y, TPMPARAMS* params = nullptr);

    // The button whose text has `letter` after its '&', or -1.
    int mnemonicButton(char letter) const;

    int openButton() const { return m_openButton; }
    bool isContextMenu() const { return m_contextMenu; }
    bool isMenuActive() const { return m_menuActive; }
    HFONT menuFont() const { return m_menuFont.get(); }
    SIZE buttonSize() const { return m_buttonSize; }
    SIZE imageSize() const { return m_imageSize; }
    HIMAGELIST imageList() const { return m_images; }
    // Image i of the list belongs to commands[i] in the popups.
    void setImageList(HIMAGELIST images, const std::vector<UINT>& commands)
    {
        m_images = images;
        m_imageCommands = commands;
    }
    bool showsKeyboardCues() const { return m_keyboardCues; }
    bool showsImagesInMenus() const { return m_imagesInMenus; }
    void setImagesInMenus(bool on) { m_imagesInMenus = on; }

protected:
    // The tracking itself: TrackPopupMenuEx with the bar as owner and the arrow-key
    // watch in place; the converted items are given back afterwards.
    virtual int doTrackPopupMenu(HMENU menu, UINT flags, int x, int y, TPMPARAMS* params);
    virtual void measureItem(MEASUREITEMSTRUCT* measure, const MenuItemRecord& record);
    virtual void drawItem(DRAWITEMSTRUCT* draw, const MenuItemRecord& record);
    // WM_NOTIFY that the bar's parent receives (from the bar or any other control);
    // true = taken with result.
    virtual bool onParentNotify(NMHDR* header, LRESULT& result);

    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void onFinalMessage(HWND wnd) override;

    // Gives every converted popup its items back and frees the records.
    void restoreConvertedMenus() { m_ownerDrawn.restore(); }
    // The popups converted during the current tracking, latest last.
    std::vector<HMENU>& convertedMenus() { return m_ownerDrawn.menus(); }
    // The popup-menu windows open during the current tracking, for derived bars that
    // watch their creation; the base only keeps the list.
    std::vector<HWND>& menuWindows() { return m_menuWindows; }

    void setMenuActive(bool on) { m_menuActive = on; }
    void setContextMenu(bool on) { m_contextMenu = on; }

private:
    class ParentHook : public WindowImpl {
    public:
        explicit ParentHook(CommandBar& bar) : m_bar(bar) {}

    protected:
        bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    private:
        CommandBar& m_bar;
    };

    static LRESULT CALLBACK menuFilter(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK keyboardWatch(int code, WPARAM wParam, LPARAM lParam);
    void watchKeyboard(bool on);
    bool onArrowKey(UINT key);

    HMENU m_menu = nullptr;
    handles::Font m_menuFont;
    SIZE m_buttonSize{22, 21};
    SIZE m_imageSize{16, 15};
    HIMAGELIST m_images = nullptr;
    std::vector<UINT> m_imageCommands;
    bool m_keyboardCues = true;
    bool m_imagesInMenus = true;
    int m_openButton = -1;
    int m_nextButton = -1;
    bool m_contextMenu = false;
    bool m_menuActive = false;
    // The popup the cursor is in and whether its highlighted item opens a submenu,
    // from WM_MENUSELECT: Left and Right only change buttons from a top-level popup.
    HMENU m_selectedMenu = nullptr;
    bool m_selectedOpensSubmenu = false;
    OwnerDrawnMenus m_ownerDrawn;
    std::vector<HWND> m_menuWindows;
    bool m_watchingKeyboard = false;
    handles::Hook m_filterHook;
    ParentHook m_parentHook;
};

} // namespace ui
