// Modify's write: the edited copy of a stored schedule takes the old one's place.
// The store has no way to change a schedule where it stands, so the copy goes in as
// a new schedule first and the old one goes only after it: a store that refuses
// either step (another program holding its file, a damaged file) never costs the
// user the old schedule. A copy whose old schedule cannot be removed is taken back
// again, and when even that is refused both stay and the user is told so.
#pragma once

#include <windows.h>

#include <string>

#include "complist/ComputerList.h"

struct ScheduleReplacement {
    // The store's refusals, S_OK where it did what was asked (or was not asked).
    HRESULT added = S_OK;
    HRESULT oldRemoved = S_OK;
    HRESULT takenBack = S_OK;

    // The store holds something other than before: the copy in the old one's place,
    // or both of them.
    bool StoreChanged() const { return SUCCEEDED(added) && (SUCCEEDED(oldRemoved) || FAILED(takenBack)); }
    // What the box says, naming the computer; empty when the schedule was replaced.
    std::string Describe(const std::string& computer) const;
};

ScheduleReplacement ReplaceSchedule(IComputerList& list, const std::string& computer, long oldId,
                                    DowntimeSchedule edited);
