// The computer list as the console's windows use it: the store answers on the
// caller's thread and waits up to its busy timeout (seconds) while another program
// holds its file, so every call, and the asking for the list, shows the wait cursor
// until the window's loop is idle again, and the console does not look dead.
#pragma once

#include <windows.h>

#include <memory>

#include "console/app/ForwardingComputerList.h"

struct IFileObjects;

class WaitingComputerList : public ForwardingComputerList {
public:
    using ForwardingComputerList::ForwardingComputerList;

protected:
    void BeforeCall() override;
};

// The list that files hands out, wrapped; files' answer, E_POINTER when it answered
// success without a list.
HRESULT AskComputerList(IFileObjects& files, std::unique_ptr<WaitingComputerList>& list);
