/*
 * Builds the "Assign Operation" menu from the bound store's operation schema items and assigns the
 * chosen one to the computers of the selected rows. Run looks the item up by its menu command,
 * copies it, and lets AskInput gather a program path or a text message. It then fills one
 * PendingOperation that every computer's write shares and hands the writes to a CMassChange. The
 * binding count is taken before any dialog and checked again once input is in, so a window that
 * closed or rebound meanwhile ends the assignment without a write.
 */
#include "console/computers/OperationAssignment.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "console/computers/BuiltInSchemaItems.h"
#include "console/computers/ComputerRecords.h"
#include "console/computers/ListViewRows.h"
#include "console/computers/MassChange.h"
#include "console/computers/dialogs/TextMessageData.h"
#include "console/computers/dialogs/TextMsgDlg.h"
#include "console/computers/dialogs/UploadFile.h"
#include "console/app/UserPrompt.h"
#include "ui/commandbar/MenuText.h"

namespace {

// The priority given to every AddPendingOperation of an assignment.
constexpr long kAssignPriority = 1;
// These are prefixes, not printf formats: the chosen path is appended to them to make the stored
// description.
constexpr char kCopyAndRunFormat[] = "Copy and run ";
constexpr char kLaunchFormat[] = "Launch ";
// Marks menu items whose operation asks for input before it is assigned.
constexpr char kInputEllipsis[] = "...";
constexpr char kUploadFailedCaption[] = "Computer Manager";
// The description goes in as an argument, so a '%' in it is printed as it is.
constexpr char kOperationLeadFormat[] = "The operation \"%s\" ";
// In the order of MassChangeTexts: cancelled, refused at the first write, refused later; each
// continues the lead sentence.
constexpr MassChangeTexts kAssignmentStoppedTexts{
    "was stored for %zu of the %zu computers; Cancel was pressed before %s.\n\nThe other computers were not "
    "assigned it.",
    "could not be stored for any of the %zu computers: the computer list refused it for %s (error 0x%08lX). "
    "Another program may be holding it, or it is damaged.\n\nNothing was assigned.",
    "was stored for %zu of the %zu computers; then the computer list refused it for %s (error 0x%08lX). Another "
    "program may be holding it, or it is damaged.\n\nThe other computers were not assigned it.",
};
constexpr char kUploadFailedFormat[] =
    "The program %s could not be copied to the storage location (error 0x%08lX).\n\nNo operation was assigned.";

// The name under which a program is stored: its file name behind a backslash.
std::string StoredNameOf(const std::string& path)
{
    // For example, "C:\tools\a.exe" gives "\a.exe", and a bare "a.exe" also gives "\a.exe".
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? "\\" + path : path.substr(slash);
}

} // namespace

// The std::map keeps applications in name order, so the top menu lists them sorted; each appended
// sub-menu then belongs to the top menu.
HMENU COperationAssignment::BuildMenu() const
{
    std::map<std::string, HMENU> byApplication;
    for (const SchemaItem& item : m_scope.binding.SchemaItems()) {
        if (item.type != SchemaItemOperation)
            continue;
        std::string application;
        GetApplicationName(item.app_id, application);
        // operator[] gives a new application a null handle, so its sub-menu is created on its
        // first operation only.
        HMENU& sub = byApplication[application];
        if (sub == nullptr)
            sub = CreatePopupMenu();
        // strnlen bounds the read to the fixed name field, so a name that fills it is not read
        // past its end.
        std::string text = ui::menuItemText(std::string_view(item.name, strnlen(item.name, sizeof(item.name))));
        if (item.flags & (kInputProgramFile | kInputProgramPath | kInputTextMessage))
            text += kInputEllipsis;
        AppendMenuA(sub, MF_STRING, static_cast<UINT_PTR>(item.schema_id), text.c_str());
    }
    HMENU menu = CreatePopupMenu();
    for (const auto& [application, sub] : byApplication)
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), application.c_str());
    return menu;
}

// Returns false when the user cancels a dialog, the binding is lost, or the upload fails. When an
// item has both program and text-message flags, the text message replaces the path in data, while
// the description keeps the path.
bool COperationAssignment::AskInput(const SchemaItem& item, unsigned binding, std::string& description,
                                    std::vector<BYTE>& data)
{
    HWND owner = GetActiveWindow();
    if (item.flags & (kInputProgramFile | kInputProgramPath)) {
        std::string path;
        // The file dialog lets the window close or rebind, so the binding is checked before
        // anything is uploaded.
        if (!m_scope.site.ChooseProgramFile(owner, path) || !m_scope.StillBound(binding))
            return false;
        data.assign(path.begin(), path.end());
        // The path is stored with its terminating NUL, which data_size counts.
        data.push_back('\0');
        if (item.flags & kInputProgramFile) {
            description = kCopyAndRunFormat + path;
            const HRESULT hr = UploadFileToStorage(m_scope.console.FileObjects(), path.c_str(),
                                                   StoredNameOf(path).c_str());
            if (FAILED(hr)) {
                // If the extra room falls short, snprintf cuts the text rather than writing past
                // the buffer.
                std::vector<char> text(path.size() + sizeof(kUploadFailedFormat) + 16);
                std::snprintf(text.data(), text.size(), kUploadFailedFormat, path.c_str(),
                              static_cast<unsigned long>(hr));
                Prompt().Tell(m_scope.window, text.data(), kUploadFailedCaption, MB_OK | MB_ICONEXCLAMATION);
                // Nothing has been written to the computer list yet, which is what the message
                // says.
                return false;
            }
        } else {
            description = kLaunchFormat + path;
        }
    }
    if (item.flags & kInputTextMessage) {
        CTextMsgDlg dialog;
        // Cancelling the text dialog ends the assignment with nothing stored.
        if (m_scope.site.RunDialog(dialog, CTextMsgDlg::kTemplateId, owner) != IDOK)
            return false;
        data = BuildTextMessageData(dialog.Text(), dialog.Kind(), dialog.Options());
    }
    return true;
}

void COperationAssignment::Run(const ui::ListViewCtrl& view, UINT command)
{
    // Each of these early returns ends silently: no store, no selection, or a command that names
    // no schema item.
    IComputerList* list = m_scope.binding.List();
    if (list == nullptr)
        return;
    const std::set<std::string> computers = SelectedComputers(view);
    if (computers.empty())
        return;
    const SchemaItem* found = m_scope.binding.FindSchemaItem(static_cast<long>(command));
    if (found == nullptr)
        return;
    // The window's list of items is emptied when it closes, which a dialog below lets
    // happen: the item is kept by value.
    const SchemaItem item = *found;
    // The binding's count at the start; StillBound compares against it after every dialog and
    // during the change.
    const unsigned binding = m_scope.binding.Count();
    // Defaults to the item's name; AskInput replaces it with a prefix and the path for program
    // items.
    std::string description(item.name, strnlen(item.name, sizeof(item.name)));
    std::vector<BYTE> data;
    if (!AskInput(item, binding, description, data) || !m_scope.StillBound(binding))
        return;

    // op points into description and data, which outlive the writes; every computer's write passes
    // the same op.
    PendingOperation op{};
    op.app_id = item.app_id;
    op.id = item.id;
    op.status = PendingOpPending;
    op.description = description.data();
    // The size counts the terminating NUL.
    op.description_size = static_cast<long>(description.size() + 1);
    op.data = data.empty() ? nullptr : data.data();
    op.data_size = static_cast<long>(data.size());
    // Each computer's operation is a write of its own to the store, which takes a
    // while for thousands: the user sees how far it got and may stop it there.
    const std::vector<std::string> names(computers.begin(), computers.end());
    CMassChange change(m_scope.window, m_scope.site, [this, binding] { return m_scope.StillBound(binding); });
    // The id the store gives each new operation is not kept.
    const MassChangeOutcome outcome = change.Run(names, [&](size_t i) {
        long opId = 0;
        return list->AddPendingOperation(names[i].c_str(), &op, kAssignPriority, &opId);
    });
    // The description comes from the store and the user: it is never a format.
    std::vector<char> lead(sizeof(kOperationLeadFormat) + description.size());
    std::snprintf(lead.data(), lead.size(), kOperationLeadFormat, description.c_str());
    change.Tell(outcome, kAssignmentStoppedTexts, lead.data());
}
