// Hooks the groups tree's label edit while a group's name is edited: Enter and Esc
// both end the edit by submitting the text (Esc does not cancel), and the dialog
// around the tree never turns them into its own default or cancel command.
#pragma once

#include "ui/WindowImpl.h"

class CGMEditSubProc : public ui::WindowImpl {
public:
    // tree: the tree view that owns the edit, told to end the edit.
    bool Attach(HWND edit, HWND tree);
    void Detach();

protected:
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    HWND m_tree = nullptr;
};
