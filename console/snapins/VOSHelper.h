// The console's one IVOSHelper, handed to every snap-in, and the block of window
// handles it reads. The main frame owns the block and fills it while it is being
// created; until then every window the helper reports is null.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "outside/IVOSHelper.h"

class CSnapinMgr;

// Filled by the main frame. The first four fields are the console's windows in
// this order; the image list is the frame's list of 16x16 icons that
// IVOSHelper::AddIcon appends to.
struct SnapinHostData {
    HWND mainFrame = nullptr;
    HWND treeWindow = nullptr; // never created by this console
    HWND mdiClient = nullptr;
    HWND statusBar = nullptr;
    HIMAGELIST smallIcons = nullptr;
};

// The status text that stands for "no text".
inline constexpr char kReadyStatusText[] = "Ready";

class CVOSHelper : public IVOSHelper {
public:
    CVOSHelper() = default;
    ~CVOSHelper() override = default;
    CVOSHelper(const CVOSHelper&) = delete;
    CVOSHelper& operator=(const CVOSHelper&) = delete;

    // Binds the helper to the frame's block and the host whose records it walks;
    // called once, early in start-up, before the frame exists.
    void Init(SnapinHostData* host, const CSnapinMgr* snapins);

    DWORD GetSnapinCookie(HMODULE module) override;
    HTREEITEM AddTreeItem(HTREEITEM parent, const char* text, UINT_PTR data, int image) override;
    int AddIcon(HICON icon) override;
    HWND GetMDIClient() override;
    HWND GetMainWindow() override;
    HWND GetTreeWindow() override;
    BOOL SetStatusText(const char* text) override;

private:
    SnapinHostData* m_host = nullptr;
    const CSnapinMgr* m_snapins = nullptr;
};
