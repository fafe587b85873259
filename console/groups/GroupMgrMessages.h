// The Group Manager's message boxes, owned by its window: the group and member jobs
// tell the user through this, captioned with the console's title, and refuse a
// command for want of the write right in the console's privilege words.
#pragma once

#include <windows.h>

#include <string>

class CGroupMgrMessages {
public:
    explicit CGroupMgrMessages(std::string title) : m_title(std::move(title)) {}

    // Once the window is made; until then boxes have no owner.
    void SetWindow(HWND window) { m_window = window; }
    HWND Window() const { return m_window; }
    const std::string& Title() const { return m_title; }

    // A message in the console's title.
    void Tell(const char* text, UINT type) const;
    // A message under a caption of its own.
    int Box(const char* text, const char* caption, UINT type) const;
    // Without the write right: the access-denied box, and true (the command stops).
    bool RefuseWithoutWriteRight(bool writeRight) const;

private:
    std::string m_title;
    HWND m_window = nullptr;
};
