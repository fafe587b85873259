// Hooks the groups tree's label edit while a group's name is edited: Enter ends the
// edit with the text typed, Esc ends it keeping the name, and the dialog around the
// tree never turns either key into its own default or cancel command.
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
