/*
 * Runs the replication question dialog, which opens centred. OK and Cancel both pass through
 * Answer, so the "don't ask" choice is saved whichever button ends it.
 */
#include "console/storage/AskReplDlg.h"

#include "outside/language/dialogs/ReplicationIds.h"

CAskReplDlg::CAskReplDlg(ConsoleServices& services) : m_services(services)
{
}

bool CAskReplDlg::onInit()
{
    centerWindow();
    return true;
}

void CAskReplDlg::onOK()
{
    Answer(IDOK);
}

void CAskReplDlg::onCancel()
{
    Answer(IDCANCEL);
}

void CAskReplDlg::Answer(INT_PTR code)
{
    if (IsDlgButtonChecked(m_hWnd, IDC_ASK_REPL_DONT_ASK) == BST_CHECKED)
        m_services.WriteUserNumber(kDontAskReplValue, 1);
    end(code);
}
