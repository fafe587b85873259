/*
 * Shows every computer's pending operations, of all four statuses, as grouped rows under each
 * computer's heading, and deletes the selected ones. Refresh reads the store into m_rows, turns
 * each row into a GroupedRow and fills the list, then prompts the status line and the band
 * buttons. A failed read is kept in m_readFailure for the rest of the console to see. Before
 * Create and after OnDestroy, Refresh returns at once because the list is no window.
 */
#include "console/computers/OperationView.h"

#include "complist/ComputerList.h"
#include "console/computers/BuiltInSchemaItems.h"
#include "console/computers/ComputerRecords.h"
#include "console/computers/GroupedList.h"
#include "console/computers/ListViewRows.h"
#include "console/computers/MassChange.h"
#include "console/computers/OperationStatus.h"
#include "console/computers/RecordRowsDeletion.h"

namespace {

// All four statuses together: the view lists operations whatever state they are in.
constexpr long kAllStatuses = PendingOpPending | PendingOpExecuting | PendingOpCompleted | PendingOpCancelled;
// The only row of a computer that has no operations.
constexpr char kNoOperations[] = "(No Pending Operations)";
constexpr MassChangeTexts kDeletionStoppedTexts{
    "%zu of the %zu operations were deleted; Cancel was pressed before those of %s.\n\nThe other operations are "
    "still pending.",
    "None of the %zu operations was deleted: the computer list refused to delete one of %s (error 0x%08lX). "
    "Another program may be holding it, or it is damaged.",
    "%zu of the %zu operations were deleted; then the computer list refused to delete one of %s (error 0x%08lX). "
    "Another program may be holding it, or it is damaged.\n\nThe other operations are still pending.",
};

} // namespace

void COperationView::Create(HWND parent, HFONT headingFont, bool enabled)
{
    m_headingFont = headingFont;
    m_list.attach(CreateReportList(parent, kOperationsListId, false));
    InsertListColumns(m_list, {"Computer", "Description", "Application", "Status", "Comments"});
    m_list.enable(enabled);
}

// Everything is reset so that a later Create starts with no stale rows, failure or font.
void COperationView::OnDestroy()
{
    m_rows.clear();
    m_readFailure = S_OK;
    m_headingFont = nullptr;
    m_list.detach();
}

HRESULT COperationView::LoadPendingOperations()
{
    m_rows.clear();
    // With no bound list the view is read as empty and successful.
    IComputerList* bound = m_scope.binding.List();
    if (bound == nullptr)
        return S_OK;
    IComputerList& list = *bound;
    const RecordEnumeration<PendingOperation> operations{
        [&list](const char* computer, long* handle) {
            return list.BeginPendingOperations(computer, kAllStatuses, handle);
        },
        &IComputerList::FirstPendingOperation, &IComputerList::NextPendingOperation,
        &IComputerList::EndPendingOperations};
    return LoadComputerRecords<PendingOperation, PendingOperationRow>(
        list, operations, m_rows, PendingOperationRow::Placeholder, PendingOperationRow::Copy);
}

void COperationView::Refresh()
{
    if (!m_list.isWindow())
        return;
    const HRESULT hr = LoadPendingOperations();
    // A successful read clears a failure left by an earlier refresh.
    m_readFailure = FAILED(hr) ? hr : S_OK;
    std::vector<GroupedRow> rows;
    rows.reserve(m_rows.size());
    for (const PendingOperationRow& operation : m_rows) {
        // Placeholder rows keep kPlaceholderRowData; operation rows carry the operation's id,
        // which deletion reads as the record to delete.
        GroupedRow row{operation.computer, {}, kPlaceholderRowData};
        if (operation.placeholder) {
            row.texts = {kNoOperations};
        } else {
            std::string application;
            GetApplicationName(operation.op.app_id, application);
            row.texts = {operation.description, application, GetOperationStatusText(operation.op.status),
                         operation.remarks};
            row.data = operation.op.op_id;
        }
        rows.push_back(std::move(row));
    }
    FillGroupedList(m_list, rows);
    // The line says what the list holds now.
    m_scope.StatusChanged();
    // The buttons depend on the rows just filled, so they are updated after the fill.
    m_site.UpdateBandButtons(kOperationsView);
}

void COperationView::DeleteSelectedOperations()
{
    DeleteSelectedRecordRows(
        m_scope, m_list,
        [](IComputerList& list, const char* computer, long id) { return list.DeletePendingOperation(computer, id); },
        kDeletionStoppedTexts, [this] { Refresh(); });
}

void COperationView::UpdateButtons(const ui::ToolBarCtrl& toolbar, const ComputerMgrRights&) const
{
    // Delete needs a selected row that is not a heading; Assign needs any selected row.
    toolbar.enableButton(kCmdDeleteOperation,
                         AnySelectedRow(m_list, [](LPARAM data) { return data != kHeadingRowData; }));
    toolbar.enableButton(kCmdAssignOperation, m_list.selectedCount() > 0);
}

bool COperationView::OnNotify(NMHDR* header, LRESULT& result)
{
    // Only custom draw is handled; returning false leaves other notifications to the caller.
    if (header->code != NM_CUSTOMDRAW)
        return false;
    result = DrawGroupedListItem(reinterpret_cast<NMLVCUSTOMDRAW*>(header), m_headingFont);
    return true;
}
