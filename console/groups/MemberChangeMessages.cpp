/*
 * Builds the messages the group manager shows when a member change fails. Each message comes from
 * a printf-style template that FormattedText fills with the member's kind word, the names and the
 * system text for the HRESULT. A single change uses one template; a drop's text is built piece by
 * piece: the added count first, then optional clauses joined by semicolons, one closing period and
 * any trailing sentences. When the group has gone, the note that the groups are listed again is
 * added.
 */
#include "console/groups/MemberChangeMessages.h"

#include <cstdio>

#include "console/groups/GroupChangeMessages.h"
#include "console/app/FormattedText.h"
#include "console/app/StringResources.h"
#include "outside/language/ResourceIds.h"

namespace {

constexpr char kUser[] = "user";
constexpr char kComputer[] = "computer";

constexpr char kGroupGone[] = "The group \"%s\" no longer exists: another console has deleted or renamed it.";
// Starts with a space because it follows the gone-group sentence in MovedFromGoneGroupText;
// kListedAgain and kDropInGroup start with a space for the same reason.
constexpr char kNowInGroup[] = " The %s \"%s\" is now in the group \"%s\".";
constexpr char kListedAgain[] = " The groups are listed again.";
constexpr char kAddRefused[] =
    "The %s \"%s\" was not added to the group \"%s\": the storage location refused the change (%s).";
constexpr char kRemoveRefused[] =
    "The %s \"%s\" was not removed from the group \"%s\": the storage location refused the change (%s).";
constexpr char kFindFailed[] = "The %s \"%s\" was not added to the group \"%s\": the storage location could not say "
                               "whether it is in a group already (%s).";
constexpr char kMoveRefused[] = "The %s \"%s\" was not moved to the group \"%s\" and stays in \"%s\": the storage "
                                "location refused the change (%s).";
// Unlike kMoveRefused, this template takes the reason before the old group's name, and
// MemberMoveRefusedText passes its arguments in that order.
constexpr char kMoveLost[] = "The %s \"%s\" was not moved to the group \"%s\": the storage location refused the change "
                             "(%s), and it could not be put back into \"%s\": it is now in no group.";
constexpr char kMoveDoubled[] = "The %s \"%s\" was added to the group \"%s\" but could not be taken out of \"%s\": the "
                                "storage location refused the change (%s). It is now in both groups.";

// Has no period because the clauses below continue the sentence, and MemberDropText adds the
// period after them.
constexpr char kDropAdded[] = "%zu of the %zu users and computers were added to the group \"%s\"";
constexpr char kDropRefusedSome[] = "; %zu were refused, the first \"%s\" (%s)";
constexpr char kDropStoppedRefused[] = "; then the storage location refused \"%s\" (%s), and the drop stopped there";
constexpr char kDropStoppedFind[] = "; then the storage location could not say whether \"%s\" is in a group already "
                                    "(%s), and the drop stopped there";
constexpr char kDropStoppedGone[] =
    "; then the group no longer existed (another console has deleted or renamed it), and the drop stopped there";
constexpr char kDropInGroup[] = " %zu were in a group already and were not added.";

const char* KindText(bool user)
{
    return user ? kUser : kComputer;
}

} // namespace

std::string GroupGoneText(const std::string& group)
{
    return FormattedText(kGroupGone, group.c_str()) + kListedAgain;
}

std::string MemberAddRefusedText(bool user, const std::string& member, const std::string& group, HRESULT hr)
{
    return FormattedText(kAddRefused, KindText(user), member.c_str(), group.c_str(), SystemErrorText(hr).c_str());
}

std::string MemberRemoveRefusedText(bool user, const std::string& member, const std::string& group, HRESULT hr)
{
    return FormattedText(kRemoveRefused, KindText(user), member.c_str(), group.c_str(), SystemErrorText(hr).c_str());
}

std::string MemberFindFailedText(bool user, const std::string& member, const std::string& group, HRESULT hr)
{
    return FormattedText(kFindFailed, KindText(user), member.c_str(), group.c_str(), SystemErrorText(hr).c_str());
}

std::string MemberMoveRefusedText(bool user, const std::string& member, const std::string& from, const std::string& to,
                                  HRESULT hr, MoveLeftIn left)
{
    const std::string reason = SystemErrorText(hr);
    switch (left) {
    case MoveLeftIn::NoGroup:
        return FormattedText(kMoveLost, KindText(user), member.c_str(), to.c_str(), reason.c_str(), from.c_str());
    case MoveLeftIn::BothGroups:
        return FormattedText(kMoveDoubled, KindText(user), member.c_str(), to.c_str(), from.c_str(), reason.c_str());
    case MoveLeftIn::OldGroup:
    // Any value outside the three named cases is reported as if the member stayed in its old
    // group.
    default:
        return FormattedText(kMoveRefused, KindText(user), member.c_str(), to.c_str(), from.c_str(), reason.c_str());
    }
}

std::string MovedFromGoneGroupText(bool user, const std::string& member, const std::string& from, const std::string& to)
{
    return FormattedText(kGroupGone, from.c_str()) +
        FormattedText(kNowInGroup, KindText(user), member.c_str(), to.c_str()) + kListedAgain;
}

std::string MemberDropText(const MemberDropOutcome& outcome, const std::string& group)
{
    using Stop = MemberDropOutcome::Stop;
    // Members that were only found in a group already produce no text, since inGroup alone returns
    // empty here.
    if (outcome.refused == 0 && outcome.stop == Stop::None)
        return std::string();
    // For example, 6 added of 10, 1 refused and a stop on a refusal read: 6 of the 10 users and
    // computers were added to the group "G"; 1 were refused, the first "A" (reason); then the
    // storage location refused "B" (reason), and the drop stopped there.
    std::string text = FormattedText(kDropAdded, outcome.added, outcome.members, group.c_str());
    if (outcome.refused > 0)
        text += FormattedText(kDropRefusedSome, outcome.refused, outcome.firstRefused.c_str(),
                              SystemErrorText(outcome.firstReason).c_str());
    switch (outcome.stop) {
    case Stop::Cancelled:
        // The cancel clause comes from a string resource, filled with the name of the first member
        // not reached.
        text += TextWithName(AppText(IDS_DROP_CANCELLED), outcome.stoppedAt);
        break;
    case Stop::Refused:
        text += FormattedText(kDropStoppedRefused, outcome.stoppedAt.c_str(),
                              SystemErrorText(outcome.stopReason).c_str());
        break;
    case Stop::FindFailed:
        text += FormattedText(kDropStoppedFind, outcome.stoppedAt.c_str(), SystemErrorText(outcome.stopReason).c_str());
        break;
    case Stop::GroupGone:
        text += kDropStoppedGone;
        break;
    case Stop::None:
        break;
    }
    // One period ends the sentence, whichever clauses were added.
    text += '.';
    if (outcome.inGroup > 0)
        text += FormattedText(kDropInGroup, outcome.inGroup);
    // Only a gone target group makes the window list the groups again, so only then is that
    // sentence appended.
    if (outcome.stop == Stop::GroupGone)
        text += kListedAgain;
    return text;
}
