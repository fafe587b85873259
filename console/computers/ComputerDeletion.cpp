/*
 * Run gathers the distinct computers of the view's selected rows, asks once in a box naming at
 * most twenty of them, and then deletes them one at a time through CMassChange, using the list
 * bound at that moment. The binding count is taken before the question. It is checked after the
 * answer and by CMassChange between deletions, so a window that closed or bound another store
 * stops the run.
 */
#include "console/computers/ComputerDeletion.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console/computers/ListViewRows.h"
#include "console/computers/MassChange.h"
#include "console/app/UserPrompt.h"

namespace {

constexpr char kDeleteComputersCaption[] = "Computer Manager";
constexpr char kDeleteComputersBefore[] =
    "This will remove the following computer(s) from the Computer Manager, including any Pending Operations and "
    "Disabled Security Schedules:\n\n";
constexpr char kDeleteComputersAfter[] = "\n\nAre you sure you want to continue?";
constexpr char kMoreComputersFormat[] = "\n...and %lu more";
// The box must fit the screen however many computers are selected: it names the
// first ones and counts the rest.
constexpr size_t kMostComputersNamed = 20;
// The texts CMassChange tells when it stops short: Cancel was pressed, the very first deletion was
// refused, or a later deletion was refused. The computer's name fills %s, and the refused ones
// also show the error code.
constexpr MassChangeTexts kDeletionStoppedTexts{
    "%zu of the %zu computers were deleted; Cancel was pressed before %s.\n\nThe other computers are still in the "
    "computer list.",
    "None of the %zu computers was deleted: the computer list refused to delete %s (error 0x%08lX). Another program "
    "may be holding it, or it is damaged.",
    "%zu of the %zu computers were deleted; then the computer list refused to delete %s (error 0x%08lX). Another "
    "program may be holding it, or it is damaged.\n\nThe other computers are still in the computer list.",
};

} // namespace

void CComputerDeletion::Run(const ui::ListViewCtrl& view)
{
    // Only the view the command came from names the computers: its selected rows
    // in list order, each computer once (every row of the computer view is its own
    // heading).
    std::vector<std::string> names;
    WalkRowsWithComputer(view, [&](int, const std::string& computer, LPARAM, bool selected) {
        // Only a repeat of the previous name is skipped, so rows of one computer must lie together
        // to be counted once. Rows without a computer are left out.
        if (selected && !computer.empty() && (names.empty() || names.back() != computer))
            names.push_back(computer);
    });
    if (!m_rights.deleteComputers)
        return;
    std::string joined;
    // Example: 25 names give named 20 and a tail ending in "...and 5 more"; 3 names are all joined
    // with no tail.
    const size_t named = names.size() < kMostComputersNamed ? names.size() : kMostComputersNamed;
    for (size_t i = 0; i < named; ++i)
        joined += (i == 0 ? "" : ", ") + names[i];
    if (named < names.size()) {
        char more[64];
        std::snprintf(more, sizeof(more), kMoreComputersFormat, static_cast<unsigned long>(names.size() - named));
        joined += more;
    }
    const std::string text = kDeleteComputersBefore + joined + kDeleteComputersAfter;
    // Taken before the modal box, because messages flow while it is open. If the window closed or
    // rebound meanwhile, StillBound fails and nothing is deleted even on Yes.
    const unsigned binding = m_scope.binding.Count();
    if (Prompt().Tell(m_scope.window, text.c_str(), kDeleteComputersCaption, MB_YESNO | MB_ICONQUESTION) != IDYES ||
        !m_scope.StillBound(binding))
        return;
    IComputerList* list = m_scope.binding.List();
    if (list == nullptr)
        return;
    // The predicate lets CMassChange check the same binding before each deletion, not only once
    // after the question.
    CMassChange change(m_scope.window, m_scope.site, [this, binding] { return m_scope.StillBound(binding); });
    const MassChangeOutcome outcome = change.Run(names,
                                                 [&](size_t i) { return list->DeleteComputer(names[i].c_str()); });
    if (outcome.windowGone)
        return;
    // Both views list the computers.
    m_computers.Refresh();
    // The operation and schedule views are refreshed only when they already show rows.
    if (m_operations.List().itemCount() > 0)
        m_operations.Refresh();
    if (m_schedules.List().itemCount() > 0)
        m_schedules.Refresh();
    change.Tell(outcome, kDeletionStoppedTexts);
}
