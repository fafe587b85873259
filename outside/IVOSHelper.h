// The console's services for snap-ins: its windows, the status bar, the main
// frame's small-icon list, a host tree (which this console never creates) and the
// cookie of a snap-in's record. Handed to every snap-in with SNAPIN_SET_HELPER.
//
// A plain abstract class; the slots keep this order on every build. Called on the
// console's main thread only, also from inside a request to a snap-in. Snap-ins
// never delete it.
#pragma once

#include <windows.h>
#include <commctrl.h>

class IVOSHelper {
public:
    // Slot 0: the cookie of the first loaded snap-in whose module handle is module;
    // 0 when none has it.
    virtual DWORD GetSnapinCookie(HMODULE module) = 0;
    // Slot 1: a new last child of parent in the host tree, image index as image and
    // selected image; the parent is then marked as having children. Null when no item
    // was made.
    virtual HTREEITEM AddTreeItem(HTREEITEM parent, const char* text, UINT_PTR data, int image) = 0;
    // Slot 2: appends the icon to the main frame's 16x16 image list; its index, or -1.
    virtual int AddIcon(HICON icon) = 0;
    // Slots 3 to 5.
    virtual HWND GetMDIClient() = 0;
    virtual HWND GetMainWindow() = 0;
    virtual HWND GetTreeWindow() = 0;
    // Slot 6: the text of the status bar's first pane; null shows "Ready". The
    // status bar's answer.
    virtual BOOL SetStatusText(const char* text) = 0;

protected:
    // Slot 7: the console's own; not for snap-ins.
    virtual ~IVOSHelper() = default;
};
