/*
 * Replaces a schedule by adding the edited one first and deleting the old one only after that, so
 * a refused add leaves the old schedule untouched. If the old one cannot be deleted, the new one
 * is deleted again so the computer keeps one schedule. Describe picks one of three messages by
 * which steps failed, and returns empty when the replacement went through.
 */
#include "console/computers/ScheduleReplacement.h"

#include "console/app/FormattedText.h"

namespace {

constexpr char kAddRefused[] =
    "The changed schedule of %s was not stored: the computer list refused it (error 0x%08lX). Another program may "
    "be holding it, or it is damaged.\n\nThe schedule is as it was.";
constexpr char kOldKept[] =
    "The changed schedule of %s was not stored: the computer list took it, but then refused to remove the old one "
    "(error 0x%08lX). Another program may be holding it, or it is damaged.\n\nThe changed schedule was taken back; "
    "the schedule is as it was.";
constexpr char kBothKept[] =
    "The changed schedule of %s was stored, but the computer list refused to remove the old one (error 0x%08lX) and "
    "to take the changed one back (error 0x%08lX). Another program may be holding it, or it is damaged.\n\nBoth "
    "schedules are now in the list: delete the one you do not want.";

// An HRESULT as unsigned long, the type the messages' %08lX expects.
unsigned long Error(HRESULT hr)
{
    return static_cast<unsigned long>(hr);
}

} // namespace

ScheduleReplacement ReplaceSchedule(IComputerList& list, const std::string& computer, long oldId,
                                    DowntimeSchedule edited)
{
    ScheduleReplacement outcome;
    // The new schedule's id, needed to take it back if the old one stays.
    long newId = 0;
    outcome.added = list.AddDowntimeSchedule(computer.c_str(), &edited, &newId);
    if (FAILED(outcome.added))
        return outcome;
    outcome.oldRemoved = list.DeleteDowntimeSchedule(computer.c_str(), oldId);
    if (FAILED(outcome.oldRemoved))
        outcome.takenBack = list.DeleteDowntimeSchedule(computer.c_str(), newId);
    return outcome;
}

std::string ScheduleReplacement::Describe(const std::string& computer) const
{
    const char* name = computer.c_str();
    if (FAILED(added))
        return FormattedText(kAddRefused, name, Error(added));
    // The old schedule is gone and the new one is in: there is nothing to tell.
    if (SUCCEEDED(oldRemoved))
        return "";
    if (SUCCEEDED(takenBack))
        return FormattedText(kOldKept, name, Error(oldRemoved));
    // The old one was kept and the new one could not be taken back, so both are in the list.
    return FormattedText(kBothKept, name, Error(oldRemoved), Error(takenBack));
}
