#include "console/groups/GroupMgrDrops.h"

#include <windowsx.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/groups/GroupChangeMessages.h"
#include "console/groups/GroupMgrChanges.h"
#include "console/groups/GroupMgrGroupsTree.h"
#include "console/groups/GroupMgrKinds.h"
#include "console/groups/GroupMgrMemberCommands.h"
#include "console/groups/GroupMgrMessages.h"
#include "console/groups/GroupMgrRename.h"
#include "console/groups/GroupMgrSourcesTree.h"
#include "console/groups/GroupMgrStatusPane.h"
#include "console/groups/GroupMgrTreeItems.h"
#include "console/groups/MemberChangeMessages.h"
#include "console/app/ProgressDlg.h"
#include "console/app/FormattedText.h"
#include "console/app/LongJob.h"
#include "console/app/StringResources.h"
#include "outside/GroupList.h"
#include "outside/IGroupManager.h"
#include "outside/language/ResourceIds.h"
#include "ui/WaitCursor.h"

namespace {

constexpr DWORD kStatusBatchMs = 250;
// A batch of status lines waits this many times the last batch's cost.
constexpr DWORD kBatchesCostShare = 10;

constexpr char kDirectoryNotListed[] =
    "No member of \"%s\" was added to the group \"%s\": the directory could not list them (%s).";

// A member the storage location refuses for a reason of its own (a name it does not
// take, a group another console gave it meanwhile); the next member may still go in.
bool IsRefusalOfOneMember(HRESULT hr)
{
    return hr == HRESULT_FROM_WIN32(ERROR_INVALID_NAME) || hr == HRESULT_FROM_WIN32(ERROR_MEMBER_IN_GROUP);
}

std::string DirectoryNotListedText(const std::string& source, const std::string& group, HRESULT hr)
{
    return FormattedText(kDirectoryNotListed, source.c_str(), group.c_str(), SystemErrorText(hr).c_str());
}

bool IsMemberEntry(const GroupListEntry& entry)
{
    return entry.kind == kDirectoryUser || entry.kind == kDirectoryComputer;
}

std::string EntryName(const GroupListEntry& entry)
{
    return entry.name != nullptr ? entry.name : "";
}

std::string AlreadyInGroupLine(const std::string& member, const std::string& group, const char* end)
{
    return member + " " + AppText(IDS_ALREADY_IN_GROUP) + " " + group + AppText(IDS_NOT_ADDING) + end;
}

} // namespace

CGroupMgrDrops::CGroupMgrDrops(const Parts& parts)
    : m_parts(parts), m_drag(parts.groupsView.Control(), parts.sources.Control())
{
}

void CGroupMgrDrops::SetWindow(int clientTop, HIMAGELIST images)
{
    m_drag.SetWindow(m_parts.messages.Window(), clientTop, images);
}

void CGroupMgrDrops::BeginFromGroups(HTREEITEM item)
{
    if (!m_busy && !m_parts.changes.RefuseWithoutWriteRight())
        m_drag.BeginFromGroups(item);
}

void CGroupMgrDrops::BeginFromSources(HTREEITEM item)
{
    if (!m_busy && !m_parts.changes.RefuseWithoutWriteRight())
        m_drag.BeginFromSources(item);
}

bool CGroupMgrDrops::OnMouseMessage(UINT msg, LPARAM lParam)
{
    if (!m_drag.IsDragging())
        return false;
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_MOUSEMOVE:
        m_drag.Move(point);
        return true;
    case WM_LBUTTONUP:
        Drop(m_drag.Finish(point));
        return true;
    case WM_CAPTURECHANGED:
        // Another window took the mouse (a message box, Alt+Tab): the drag is over
        // without a drop, so the drag image never stays on the screen.
        if (reinterpret_cast<HWND>(lParam) != m_parts.messages.Window())
            m_drag.End();
        return false;
    default:
        return false;
    }
}

void CGroupMgrDrops::EndDrag()
{
    if (m_drag.IsDragging())
        m_drag.End();
}

void CGroupMgrDrops::Drop(const CGroupMgrDrag::Drop& drop)
{
    if (!drop.onGroupsTree)
        return;
    const ui::TreeViewCtrl& tree = m_parts.groupsView.Control();
    if (drop.source == CGroupMgrDrag::Source::SourcesTree) {
        if (drop.kind == kGroupTreeNetworkGroup)
            AddDroppedNetworkGroup(drop.item);
        else
            AddDroppedMember(drop.item, drop.kind);
    } else if (drop.source == CGroupMgrDrag::Source::GroupsTree) {
        m_parts.members.MoveMember(drop.item, GroupItemKind(tree, drop.item));
    }
    tree.invalidate();
    m_parts.sources.Control().invalidate();
}

void CGroupMgrDrops::AddDroppedMember(HTREEITEM sourceItem, DWORD kind)
{
    const ui::TreeViewCtrl& tree = m_parts.groupsView.Control();
    HTREEITEM target = tree.selection();
    if (target == nullptr || (GroupItemKind(tree, target) & kAnyGroupKinds) == 0) {
        m_parts.messages.Tell(AppText(IDS_USERS_ONLY_UNDER_GROUP), MB_ICONEXCLAMATION);
        return;
    }
    const std::string name = m_parts.sources.Control().itemText(sourceItem);
    const std::string group = tree.itemText(target);
    const bool user = kind == kGroupTreeUser;
    CGroupMgrChanges& changes = m_parts.changes;
    std::string holder;
    const HRESULT found = user ? changes.FindUserGroup(name, holder) : changes.FindComputerGroup(name, holder);
    if (FAILED(found)) {
        m_parts.messages.Tell(MemberFindFailedText(user, name, group, found).c_str(), MB_ICONEXCLAMATION);
    } else if (found == S_OK) {
        m_parts.status.Append({AlreadyInGroupLine(name, holder, "")});
    } else {
        const HRESULT hr = user ? changes.AddUserToGroup(name, group) : changes.AddComputerToGroup(name, group);
        if (FAILED(hr) && !changes.TellIfGone(group))
            m_parts.messages.Tell(MemberAddRefusedText(user, name, group, hr).c_str(), MB_ICONEXCLAMATION);
    }
    m_parts.groupsView.RefreshGroupFolders(target, user ? kGroupTreeUsersFolder : kGroupTreeComputersFolder);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void CGroupMgrDrops::AddDroppedNetworkGroup(HTREEITEM sourceItem)
{
    if (!m_parts.changes.HasWriteRight() || m_busy)
        return;
    const ui::WaitCursor wait;
    const ui::TreeViewCtrl& tree = m_parts.groupsView.Control();
    HTREEITEM target = tree.selection();
    if (target == nullptr)
        target = tree.root();
    const DWORD kind = GroupItemKind(tree, target);
    if (kind == kGroupTreeRoot) {
        const std::string name = m_parts.sources.Control().itemText(sourceItem);
        std::string message;
        // The name must pass the same rules as a typed one, and an existing group
        // (any letter case) is never created again or given copies of its own files.
        if (NewGroupNameRefusal(tree, m_parts.changes, name, message)) {
            m_parts.messages.Tell(message.c_str(), MB_ICONEXCLAMATION);
            return;
        }
        if (FAILED(m_parts.changes.AddGroup(name)) ||
            (target = m_parts.groupsView.InsertGroupItem(name, TVI_SORT)) == nullptr)
            return;
        tree.select(target);
        tree.expand(target);
        tree.ensureVisible(target);
    } else if ((kind & kAnyGroupKinds) == 0) {
        return;
    } else if (m_parts.changes.TellIfGone(tree.itemText(target))) {
        // Nothing is added to a group another console has removed.
        return;
    }
    // A drop that added no one leaves the folders as they are: listing a group of
    // thousands again took longer than telling them all that they are in a group.
    if (AddNetworkMembers(sourceItem, tree.itemText(target)) > 0)
        m_parts.groupsView.RefreshGroupFolders(target, 0);
}

size_t CGroupMgrDrops::AddNetworkMembers(HTREEITEM sourceItem, const std::string& group)
{
    // The window stays still while the loop walks the listing: disabled, so no
    // command can change the tree or close the window under it; and the frame
    // closes nothing and runs no command until the drop has told its end.
    const LongJob job;
    HWND window = m_parts.messages.Window();
    const std::string source = m_parts.sources.Control().itemText(sourceItem);
    GroupList list;
    if (const HRESULT listed = m_parts.groups->EnumDirectory(m_parts.sources.PathOfItem(sourceItem), &list);
        FAILED(listed)) {
        m_parts.groups->FreeList(&list);
        m_parts.messages.Tell(DirectoryNotListedText(source, group, listed).c_str(), MB_ICONEXCLAMATION);
        return 0;
    }
    m_busy = true;
    MemberDropOutcome outcome;
    {
        ScopedDisable still(window);
        CProgressDlg progress;
        if (progress.Create(window) != nullptr) {
            m_progress = &progress;
            progress.Show();
            progress.SetRange(0, static_cast<int>(list.size()), 0, 1);
            progress.SetText(kAddingUsersText);
        }
        for (const auto& entry : list) {
            if (IsMemberEntry(entry))
                ++outcome.members;
        }
        AddListedMembers(list, group, progress, outcome);
        m_parts.groups->FreeList(&list);
        progress.Destroy();
        m_progress = nullptr;
    }
    m_busy = false;
    const std::string text = MemberDropText(outcome, group);
    if (!text.empty())
        m_parts.messages.Tell(text.c_str(), MB_ICONEXCLAMATION);
    if (outcome.stop == MemberDropOutcome::Stop::GroupGone)
        m_parts.changes.ReloadGroups();
    return outcome.added;
}

void CGroupMgrDrops::AddListedMembers(const GroupList& list, const std::string& group, CProgressDlg& progress,
                                      MemberDropOutcome& outcome)
{
    using Stop = MemberDropOutcome::Stop;
    CGroupMgrChanges& changes = m_parts.changes;
    // Status lines reach the list in batches, a few times a second, so that
    // thousands of members already in groups cost no more than the members. A batch
    // costs the list about the same however few lines it brings (under Wine, taking
    // its drawing back recounts its scroll bars: 15-70 ms each on a busy machine),
    // so the next batch waits at least kBatchesCostShare times as long as the last
    // one took: a slow machine gets fewer, larger batches instead of a drop that
    // slows itself down with more of them.
    std::vector<std::string> lines;
    DWORD flushed = GetTickCount();
    DWORD batchEvery = kStatusBatchMs;
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        if (GetTickCount() - flushed >= batchEvery) {
            const DWORD started = GetTickCount();
            m_parts.status.Append(lines);
            lines.clear();
            flushed = GetTickCount();
            batchEvery = std::max(kStatusBatchMs, kBatchesCostShare * (flushed - started));
        }
        if (progress.IsCancelled()) {
            // A Cancel after the last member stopped nothing.
            auto next = entry;
            while (next != list.end() && !IsMemberEntry(*next))
                ++next;
            if (next != list.end()) {
                outcome.stop = Stop::Cancelled;
                outcome.stoppedAt = EntryName(*next);
            }
            break;
        }
        if (IsMemberEntry(*entry)) {
            const std::string name = EntryName(*entry);
            // Cancel is let in by the step that ends each entry.
            progress.NameItem((kAddingUsersText + name).c_str());
            const bool user = entry->kind == kDirectoryUser;
            std::string holder;
            const HRESULT found = user ? changes.FindUserGroup(name, holder) : changes.FindComputerGroup(name, holder);
            if (FAILED(found)) {
                // Without the find, a member may be in a group already: none is added blind.
                outcome.stop = Stop::FindFailed;
                outcome.stoppedAt = name;
                outcome.stopReason = found;
                break;
            }
            if (found == S_OK) {
                ++outcome.inGroup;
                lines.push_back(AlreadyInGroupLine(name, holder, "."));
            } else if (const HRESULT hr = user ? changes.AddUserToGroup(name, group)
                                               : changes.AddComputerToGroup(name, group);
                       SUCCEEDED(hr)) {
                ++outcome.added;
            } else if (IsRefusalOfOneMember(hr)) {
                if (outcome.refused++ == 0) {
                    outcome.firstRefused = name;
                    outcome.firstReason = hr;
                }
            } else {
                // A refusal of the location itself (unwritable, gone, locked) would
                // refuse every member after this one the same way.
                outcome.stop = changes.IsGone(group) ? Stop::GroupGone : Stop::Refused;
                outcome.stoppedAt = name;
                outcome.stopReason = hr;
                break;
            }
        }
        progress.StepIt();
    }
    m_parts.status.Append(lines);
}
