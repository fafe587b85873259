/*
 * Deletes, one store write each, every selected row that CarriesRecordId says holds a record, in
 * list order, through a CMassChange under the binding current at the start. When the window went
 * away it returns with neither a refresh nor a message; otherwise the view is read again first and
 * then Tell reports a short stop.
 */
#include "console/computers/RecordRowsDeletion.h"

#include <string>
#include <vector>

#include "complist/ComputerList.h"
#include "console/computers/ListViewRows.h"

void DeleteSelectedRecordRows(const ComputerMgrScope& scope, const ui::ListViewCtrl& view,
                              const RecordDeletion& deleteOne, const MassChangeTexts& texts,
                              const std::function<void()>& refresh)
{
    IComputerList* list = scope.binding.List();
    if (list == nullptr)
        return;
    std::vector<std::string> computers;
    std::vector<long> ids;
    WalkRowsWithComputer(view, [&](int, const std::string& computer, LPARAM data, bool selected) {
        // The two vectors stay aligned: write i deletes ids[i] of computers[i].
        if (selected && CarriesRecordId(data)) {
            computers.push_back(computer);
            ids.push_back(static_cast<long>(data));
        }
    });
    const unsigned binding = scope.binding.Count();
    CMassChange change(scope.window, scope.site, [&scope, binding] { return scope.StillBound(binding); });
    const MassChangeOutcome outcome = change.Run(
        computers, [&](size_t i) { return deleteOne(*list, computers[i].c_str(), ids[i]); });
    if (outcome.windowGone)
        return;
    refresh();
    change.Tell(outcome, texts);
}
