// An MDI frame: the MDI client, DefFrameProc as default handling, a status bar that
// shows the menu item's prompt (its string of the same id) while a menu is open, and a
// default layout (status bar at the bottom, client over the rest).
#pragma once

#include "ui/WindowImpl.h"

namespace ui {

// The message a frame sends to its active MDI child to let it see a message before
// dispatch: wParam 0, lParam the MSG. Non-zero answer = taken.
constexpr UINT kForwardMsg = 0x037F;

// The active child of an MDI client; null without a client or a child.
HWND activeMdiChild(HWND mdiClient);

class MdiFrame : public WindowImpl {
public:
    static constexpr UINT kClientId = 0xE900;
    static constexpr UINT kFirstChildId = 0xFF00;

    // Usually from the frame's WM_CREATE. The window menu gets the list of children.
    HWND createClient(HMENU windowMenu, UINT id = kClientId, UINT firstChildId = kFirstChildId,
                      DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES,
                      DWORD exStyle = WS_EX_CLIENTEDGE);
    HWND mdiClient() const { return m_mdiClient; }

    // The status bar that shows the menu prompts; the frame does not own it.
    void setStatusBar(HWND statusBar) { m_statusBar = statusBar; }
    HWND statusBar() const { return m_statusBar; }
    // Where the prompts come from; the resource module (ResourceModule.h) by default.
    void setPromptModule(HINSTANCE module) { m_promptModule = module; }

    HWND activeChild() const;

    // The frame's message filter as the loop calls it: the accelerators (may be
    // nullptr), then the MDI system keys, then the active child through kForwardMsg,
    // whose answer decides. False with no active child.
    bool translateFrameMessage(MSG* msg, HACCEL accelerators);

    // Status bar at the bottom, MDI client over the rest. Frames with a layout of their
    // own handle WM_SIZE themselves and never get here.
    virtual void updateLayout();

protected:
    // DefFrameProc, after the menu prompt (WM_MENUSELECT) and the layout (WM_SIZE).
    LRESULT defaultProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void showMenuPrompt(UINT item, UINT flags, HMENU menu);

private:
    HWND m_mdiClient = nullptr;
    HWND m_statusBar = nullptr;
    HINSTANCE m_promptModule = nullptr;
};

} // namespace ui
