/*
 * Starts the dialog on the first kind and, on OK, reads the text, kind and options for the caller.
 */
#include "console/computers/dialogs/TextMsgDlg.h"

#include "console/computers/dialogs/TextMessageData.h"

bool CTextMsgDlg::onInit()
{
    centerWindow();
    CheckRadioButton(m_hWnd, kKind1Radio, kKind4Radio, kKind1Radio);
    return true;
}

void CTextMsgDlg::onOK()
{
    m_text = ui::Window(item(kMessageEdit)).text();
    // With neither the second nor the third kind checked, the first kind is taken.
    if (IsDlgButtonChecked(m_hWnd, kKind2Radio) == BST_CHECKED)
        m_kind = kTextMessageKinds[1];
    else if (IsDlgButtonChecked(m_hWnd, kKind4Radio) == BST_CHECKED)
        m_kind = kTextMessageKinds[2];
    else
        m_kind = kTextMessageKinds[0];
    // The base option is always set; the check box adds 16, so a checked box gives 17.
    m_options = kTextMessageBaseOption;
    if (IsDlgButtonChecked(m_hWnd, kOptionCheck) == BST_CHECKED)
        m_options |= kTextMessageCheckedOption;
    end(IDOK);
}
