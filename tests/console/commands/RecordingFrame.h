// The real main frame with a record of the commands that got past its rule to the
// menu's commands, which it does not run; and the turn of a loop that delivers
// what was posted meanwhile.
#pragma once

#include <windows.h>

#include <vector>

#include "console/frame/VOSFrameWnd.h"

namespace frame_test {

class RecordingFrame : public CVOSFrameWnd {
public:
    using CVOSFrameWnd::CVOSFrameWnd;
    std::vector<WORD> handedOn;

protected:
    bool OnMenuCommand(WORD id, WORD) override
    {
        handedOn.push_back(id);
        return true;
    }
};

inline void DispatchWaiting()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

} // namespace frame_test
