// The text-message dialog (template 229): the message, its kind and one option.
#pragma once

#include <string>

#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/ComputerManagerControls.h"
#include "ui/Dialog.h"

// After the dialog ends with IDOK, the caller reads Text, Kind and Options; until then they hold
// an empty text and kind 1, options 1.
class CTextMsgDlg : public ui::Dialog {
public:
    static constexpr UINT kTemplateId = IDD_TEXT_MESSAGE;
    static constexpr int kMessageEdit = IDC_TEXT_MESSAGE;
    static constexpr int kKind1Radio = IDC_TEXT_KIND_1;
    static constexpr int kKind2Radio = IDC_TEXT_KIND_2;
    static constexpr int kKind4Radio = IDC_TEXT_KIND_4;
    static constexpr int kOptionCheck = IDC_TEXT_OPTION;

    const std::string& Text() const { return m_text; }
    long Kind() const { return m_kind; }
    long Options() const { return m_options; }

protected:
    bool onInit() override;
    void onOK() override;

private:
    std::string m_text;
    // The defaults equal kTextMessageKinds[0] and kTextMessageBaseOption.
    long m_kind = 1;
    long m_options = 1;
};
