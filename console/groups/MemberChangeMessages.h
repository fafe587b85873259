// What the Group Manager tells the administrator when a change of members does not
// go through: a single add, remove or move names the member, the groups and the
// reason, and where the member is now; a drop of a network group's members says how
// many of how many were added, and the first reason when some were refused or the
// drop stopped short (Cancel among the reasons).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// The group named is no longer held by the group manager (another console deleted
// or renamed it); the window lists its groups again.
std::string GroupGoneText(const std::string& group);

// user: a user, else a computer.
std::string MemberAddRefusedText(bool user, const std::string& member, const std::string& group, HRESULT hr);
std::string MemberRemoveRefusedText(bool user, const std::string& member, const std::string& group, HRESULT hr);
// The find that tells whether the member is in a group already failed: nothing was added.
std::string MemberFindFailedText(bool user, const std::string& member, const std::string& group, HRESULT hr);

// Where a member whose move was refused is left.
enum class MoveLeftIn {
    OldGroup,
    NoGroup,
    BothGroups,
};
std::string MemberMoveRefusedText(bool user, const std::string& member, const std::string& from, const std::string& to,
                                  HRESULT hr, MoveLeftIn left);

// A member moved out of a group that another console removed meanwhile: it is in
// the group it was moved to, and the window lists its groups again.
std::string MovedFromGoneGroupText(bool user, const std::string& member, const std::string& from,
                                   const std::string& to);

// A drop of a network group's members as it ended.
struct MemberDropOutcome {
    enum class Stop {
        None,       // to the end of the listing, or Cancel after its last member
        Cancelled,  // Cancel, with members still to add
        Refused,    // the storage location refused a member for a reason that holds for all
        FindFailed, // it could not say whether a member is in a group already
        GroupGone,  // the target group went meanwhile
    };
    std::size_t members = 0; // users and computers in the listing
    std::size_t added = 0;
    std::size_t inGroup = 0; // in a group already, each told by its status line
    std::size_t refused = 0; // refused one by one while the drop went on
    std::string firstRefused;
    HRESULT firstReason = S_OK;
    Stop stop = Stop::None;
    std::string stoppedAt; // the first member the drop did not come to
    HRESULT stopReason = S_OK;
};
// Empty when there is nothing to tell: nothing refused and no stop.
std::string MemberDropText(const MemberDropOutcome& outcome, const std::string& group);
