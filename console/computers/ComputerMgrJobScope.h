// What the Computer Manager's jobs (deleting computers, assigning operations, and the
// context menus that run them) work with: the window they answer to, which owns
// their boxes and may close under any modal step; the console; the site; and the
// hold on the computer list. None of it calls into the window: a job that binds the
// list anew tells the window through its status message, as a view's read on demand
// does.
#pragma once

#include "console/app/ConsoleServices.h"
#include "console/computers/ComputerListBinding.h"
#include "console/computers/ComputerMgrIds.h"
#include "console/computers/ComputerMgrSite.h"
#include "ui/Window.h"

struct ComputerMgrJobScope {
    const ui::Window& window;
    ConsoleServices& console;
    ComputerMgrSite& site;
    CComputerListBinding& binding;

    // What began under one binding goes on only while the window stands and that
    // binding holds.
    bool StillBound(unsigned count) const { return window.isWindow() && binding.Count() == count; }
    // Without its computer list the window tells the user to refresh once the storage
    // is back: every Refresh command asks for the list again first.
    void BindIfUnbound() const
    {
        if (binding.List() != nullptr)
            return;
        binding.Bind(console.FileObjects());
        window.send(ComputerMgrIds::kStatusChangedMessage);
    }
};
