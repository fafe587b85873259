// What a view of the Computer Manager needs of the window that holds it, beyond the
// scope every part works with (ComputerMgrScope.h): the buttons of its toolbar band
// worked out again. As everywhere in the console, a "site" is what a child window
// needs of its container: ComputerMgrSite is what the window needs of the frame,
// SnapinHostSite what the snap-in host needs of it.
#pragma once

class ComputerMgrViewSite {
public:
    virtual void UpdateBandButtons(int view) = 0;

protected:
    ~ComputerMgrViewSite() = default;
};
