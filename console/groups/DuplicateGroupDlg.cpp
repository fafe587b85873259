/*
 * Implements the Duplicate Group Settings dialog. onInit fills both combo boxes from the group
 * manager and preselects a source from the preset text. onOK checks the choices in a fixed order,
 * maps a typed destination onto an existing group's spelling, applies the caller's rule for new
 * names and confirms an overwrite. Only then does it store both names and end with IDOK. Each
 * refusal shows a message and returns, leaving the dialog open with the user's choices.
 */
#include "console/groups/DuplicateGroupDlg.h"

#include <cstdio>
#include <vector>

#include "console/storage/GroupNames.h"
#include "console/app/UserPrompt.h"
#include "console/app/StringResources.h"
#include "outside/GroupList.h"
#include "outside/IGroupManager.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/GroupManagerIds.h"
#include "ui/ResourceModule.h"

namespace {

constexpr size_t kMaxGroupNameLength = 259;

// The length is asked for first so the buffer fits the item plus its terminator; an index out of
// range (CB_ERR) gives "".
std::string ComboText(HWND box, int index)
{
    const LRESULT length = SendMessageA(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR)
        return std::string();
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

} // namespace

CDuplicateGroupDlg::CDuplicateGroupDlg(IGroupManager* groups, std::string title, NameRule newNameRule)
    : m_groups(groups), m_title(std::move(title)), m_newNameRule(std::move(newNameRule))
{
}

INT_PTR CDuplicateGroupDlg::DoModal(HWND owner)
{
    return doModal(ui::resourceModule(), IDD_DUPLICATE_GROUP, owner);
}

HWND CDuplicateGroupDlg::CreateModeless(HWND owner)
{
    return create(ui::resourceModule(), IDD_DUPLICATE_GROUP, owner);
}

void CDuplicateGroupDlg::FillGroups(HWND box) const
{
    // The box is emptied first, so refilling never doubles its items; with no group manager it
    // stays empty.
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    if (m_groups == nullptr)
        return;
    GroupList list;
    // Entries without a name are skipped. FreeList runs whether or not the enumeration succeeded.
    if (SUCCEEDED(m_groups->EnumGroups(&list))) {
        for (const auto& entry : list) {
            if (entry.name != nullptr)
                SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name));
        }
    }
    m_groups->FreeList(&list);
}

bool CDuplicateGroupDlg::onInit()
{
    centerWindow();

    m_sourceList = item(IDC_DUPLICATE_SOURCE);
    m_destinationBox = item(IDC_DUPLICATE_DESTINATION);
    // Typed destination names are capped at kMaxGroupNameLength characters by the box itself.
    SendMessageA(m_destinationBox, CB_LIMITTEXT, kMaxGroupNameLength, 0);
    FillGroups(m_sourceList);
    FillGroups(m_destinationBox);
    const int count = static_cast<int>(SendMessageA(m_sourceList, CB_GETCOUNT, 0, 0));
    // Matching is by prefix, and the first hit in list order wins: with "Sal" set, a listed
    // "Sales" is selected. An empty preset skips the loop and leaves no selection.
    for (int i = 0; i < count && !m_source.empty(); ++i) {
        const std::string name = ComboText(m_sourceList, i);
        // A listed name shorter than the preset text cannot match.
        if (name.size() >= m_source.size() && SameGroupName(name.substr(0, m_source.size()), m_source)) {
            SendMessageA(m_sourceList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            break;
        }
    }
    return true;
}

void CDuplicateGroupDlg::Tell(const char* text) const
{
    Prompt().Tell(m_hWnd, text, m_title.c_str(), MB_OK | MB_SETFOREGROUND);
}

std::string CDuplicateGroupDlg::ExistingGroupName(const std::string& name) const
{
    // The destination box holds the same groups as the source list, so it serves as the lookup of
    // existing names.
    const int count = static_cast<int>(SendMessageA(m_destinationBox, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        std::string listed = ComboText(m_destinationBox, i);
        if (SameGroupName(listed, name))
            return listed;
    }
    return std::string();
}

void CDuplicateGroupDlg::onOK()
{
    const int sourceIndex = static_cast<int>(SendMessageA(m_sourceList, CB_GETCURSEL, 0, 0));
    if (sourceIndex == CB_ERR) {
        Tell(AppText(IDS_DUPLICATE_NO_SOURCE));
        return;
    }
    const std::string source = ComboText(m_sourceList, sourceIndex);

    // A name typed over a listed one leaves the selection in place; the box's text
    // is what the user sees, so it decides.
    const std::string typed = ui::Window(m_destinationBox).text();
    const int destinationIndex = static_cast<int>(SendMessageA(m_destinationBox, CB_GETCURSEL, 0, 0));
    // A selection counts as picked only while the box still shows exactly its text. If "Sales" was
    // selected and then edited to "Sales2", the name is treated as typed and goes through the
    // checks below.
    const bool picked = destinationIndex != CB_ERR && ComboText(m_destinationBox, destinationIndex) == typed;
    if (!picked && typed.empty()) {
        Tell(AppText(IDS_DUPLICATE_NO_DESTINATION));
        return;
    }
    // The code-page and character checks apply to typed names only; picked names came from the
    // storage's own list.
    if (!picked && !WindowTextFitsCodePage(m_destinationBox)) {
        Tell(kUnstorableGroupNameText);
        return;
    }
    if (!picked && !IsAllowedGroupName(typed.c_str())) {
        Tell(AppText(IDS_GROUP_NAME_CHARACTERS));
        return;
    }
    // A name typed in another letter case than an existing group's names that group:
    // its settings files and the question take the group's own spelling.
    const std::string existing = ExistingGroupName(typed);
    // Typing "sales" while "Sales" is listed gives the destination "Sales", which is then handled
    // as an existing group.
    const std::string destination = existing.empty() ? typed : existing;
    if (SameGroupName(source, destination)) {
        Tell(AppText(IDS_DUPLICATE_SAME));
        return;
    }
    // A group that would be created is checked here, where a refusal keeps the
    // user's choices, rather than after the dialog has gone.
    std::string refusal;
    // The rule is asked only about a group that does not exist yet; when it returns true, it has
    // filled refusal with the text to show.
    if (existing.empty() && m_newNameRule && m_newNameRule(destination, refusal)) {
        Tell(refusal.c_str());
        return;
    }
    // An existing destination, picked or typed in any letter case, loses its
    // settings: the same question either way.
    if (!existing.empty()) {
        char question[1024];
        // The question is cut to fit the 1024-byte buffer when the names are long.
        std::snprintf(question, sizeof question, "%s %s %s %s", AppText(IDS_DUPLICATE_OVERWRITE_PREFIX),
                      destination.c_str(), AppText(IDS_DUPLICATE_OVERWRITE_MIDDLE), source.c_str());
        if (Prompt().Tell(m_hWnd, question, m_title.c_str(), MB_YESNO | MB_SETFOREGROUND) != IDYES)
            return;
    }
    // The names are stored only after every check has passed, so Source() and Destination() hold
    // only an accepted choice.
    m_source = source;
    m_destination = destination;
    end(IDOK);
}
