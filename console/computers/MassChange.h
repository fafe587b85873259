// A change of many records of the computer list made one store write at a time:
// deleting computers, assigning an operation, making a schedule for every selected
// computer, deleting operations or schedules. Thousands of writes take many seconds,
// so from kProgressFrom writes the console's progress window shows with Cancel. The
// change holds a LongJob for its whole length (the frame neither closes nor runs a
// command under it), stops at the first write the store refuses (a locked store
// refuses the next one the same way, after the same wait), at Cancel, or when the
// window closes or binds another store, and then says how many of how many were
// done and at which computer it stopped.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "console/computers/ComputerMgrSite.h"

// The box in which the Computer Manager says what the store refused and how far a
// change got; nothing when text is empty.
void TellStoreRefusal(HWND owner, const std::string& text);

// How a change ended.
struct MassChangeOutcome {
    size_t done = 0;
    size_t total = 0;
    // The store's refusal that stopped it, or S_OK.
    HRESULT failure = S_OK;
    bool cancelled = false;
    // The window closed or bound another store: nobody is left to tell.
    bool windowGone = false;
    // The computer of the first write not done.
    std::string stoppedAt;
};

// The texts of one kind of change, each a printf format; the box shows the one that
// fits the outcome.
struct MassChangeTexts {
    // Cancel pressed: done, total, the computer it stopped at.
    const char* cancelled;
    // The store refused the first write: total, the computer, the error.
    const char* refusedFirst;
    // The store refused a later one: done, total, the computer, the error.
    const char* refused;
};

class CMassChange {
public:
    static constexpr size_t kProgressFrom = 50;

    // stillOn says whether the window stands and the binding the change began under
    // holds; it is asked after each turn of the progress window's messages.
    CMassChange(HWND window, ComputerMgrSite& site, std::function<bool()> stillOn)
        : m_window(window), m_site(site), m_stillOn(std::move(stillOn))
    {
    }

    // Runs write(i) for each i of computers (the computer each write is for) in order.
    MassChangeOutcome Run(const std::vector<std::string>& computers, const std::function<HRESULT(size_t)>& write);

    // When the change stopped short while the window stands: the box that says how
    // far it got, opened by lead (the change's own words, taken as they are) and the
    // text of texts that fits. Nothing when every write was done.
    void Tell(const MassChangeOutcome& outcome, const MassChangeTexts& texts, const std::string& lead = "");

    // The text Tell shows (empty when there is nothing to tell).
    static std::string Describe(const MassChangeOutcome& outcome, const MassChangeTexts& texts,
                                const std::string& lead = "");

private:
    HWND m_window;
    ComputerMgrSite& m_site;
    std::function<bool()> m_stillOn;
};
