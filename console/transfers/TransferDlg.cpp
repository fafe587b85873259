#include "console/transfers/TransferDlg.h"

#include <utility>

#include "console/transfers/FileCopyDlg.h"
#include "console/app/ConsolePrivileges.h"
#include "outside/language/dialogs/FileTransferControls.h"
#include "ui/ResourceModule.h"
#include "console/app/CommandHold.h"

INT_PTR CTransferDlg::Run(HWND owner)
{
    return doModal(ui::resourceModule(), m_layout.templateId, owner);
}

bool CTransferDlg::onInit()
{
    const WindowAccess access = CheckWindowPrivilege(m_console.Privileges(), m_hWnd, m_layout.privilege,
                                                     m_layout.readOnlyNote);
    if (access == WindowAccess::Denied) {
        end(IDCANCEL);
        return true;
    }
    m_mayModify = access == WindowAccess::Full;
    m_list.SetUp(GetDlgItem(m_hWnd, m_layout.list), m_layout.nameHeading);
    // The folder browser opens as soon as the window shows.
    PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TRANSFER_BROWSE, BN_CLICKED), 0);
    return true;
}

bool CTransferDlg::commandsHeld() const
{
    return m_starting || IsCommandHeld(level());
}

bool CTransferDlg::onCommand(WORD id, WORD code, HWND)
{
    // A click queued before the copy disabled this window still arrives through the
    // copy's dispatching, and so does one queued while a box before or after the copy
    // shows (its modal loop dispatches the window's messages): a second copy, a new
    // folder or the window's end inside the start would pull the list and the window
    // from under it, and one click would make several copies.
    if (commandsHeld())
        return true;
    // Enter must not start a copy.
    if (id == IDOK)
        return true;
    if (code != BN_CLICKED)
        return false;
    if (id == m_layout.startButton) {
        m_starting = true;
        OnStart();
        m_starting = false;
        DropQueuedClicks();
        return true;
    }
    switch (id) {
    case IDC_TRANSFER_BROWSE:
        OnBrowse();
        return true;
    case IDC_TRANSFER_SELECT_ALL:
        OnSelectAll();
        return true;
    case IDC_TRANSFER_SELECT_NONE:
        OnSelectNone();
        return true;
    case IDC_TRANSFER_CANCEL:
    case IDCANCEL:
        end(IDCANCEL);
        return true;
    default:
        return false;
    }
}

bool CTransferDlg::onNotify(NMHDR* header, LRESULT& result)
{
    if (static_cast<int>(header->idFrom) != m_layout.list)
        return false;
    switch (header->code) {
    case LVN_ITEMCHANGED:
        if (m_holdItemChanges)
            m_itemChangedWhileHeld = true;
        else
            OnItemChanged();
        result = 0;
        return true;
    case LVN_ENDLABELEDITA: {
        const auto* edit = reinterpret_cast<NMLVDISPINFOA*>(header);
        result = OnEndLabelEdit(edit->item.iItem, edit->item.pszText) ? TRUE : FALSE;
        return true;
    }
    default:
        return false;
    }
}

void CTransferDlg::DropQueuedClicks()
{
    // Without the window a null handle would take every message of the thread.
    const HWND button = m_hWnd ? StartButton() : nullptr;
    if (!button)
        return;
    MSG msg;
    for (const auto& [first, last] :
         {std::pair<UINT, UINT>{WM_MOUSEFIRST, WM_MOUSELAST}, std::pair<UINT, UINT>{WM_KEYFIRST, WM_KEYLAST},
          std::pair<UINT, UINT>{BM_CLICK, BM_CLICK}})
        while (PeekMessageA(&msg, button, first, last, PM_REMOVE)) {}
}

void CTransferDlg::OnBrowse()
{
    const HWND owner = GetActiveWindow();
    const std::string folder = m_services.browseFolder ? m_services.browseFolder(owner, m_layout.browseInstruction)
                                                       : BrowseForFolder(owner, m_layout.browseInstruction);
    if (folder.empty() || !m_hWnd)
        return;
    SetDlgItemTextA(m_hWnd, m_layout.folderEdit, folder.c_str());
    OnFolderChosen();
}

void CTransferDlg::OnSelectAll()
{
    CheckAll(true);
}

void CTransferDlg::OnSelectNone()
{
    CheckAll(false);
}

void CTransferDlg::CheckAll(bool on)
{
    m_holdItemChanges = true;
    m_itemChangedWhileHeld = false;
    m_list.CheckAll(on);
    m_holdItemChanges = false;
    if (m_itemChangedWhileHeld)
        OnItemChanged();
}

std::string CTransferDlg::Folder(int maxLength) const
{
    std::string text(static_cast<std::size_t>(maxLength) + 1, '\0');
    const UINT length = GetDlgItemTextA(m_hWnd, m_layout.folderEdit, text.data(), maxLength + 1);
    text.resize(length);
    return text;
}

std::vector<SnapinFiles> CTransferDlg::SnapinFilesNow() const
{
    return m_services.snapinFiles ? m_services.snapinFiles() : std::vector<SnapinFiles>{};
}
