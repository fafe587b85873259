// A modal property sheet or wizard over PropertyPage objects. Pages added before run()
// open with the sheet; pages added while it runs are appended to the running sheet.
#pragma once

#include "ui/PropertyPage.h"

#include <string>
#include <vector>

namespace ui {

class PropSheet {
public:
    PropSheet(const char* title, bool wizard);
    PropSheet(const PropSheet&) = delete;
    PropSheet& operator=(const PropSheet&) = delete;

    bool addPage(PropertyPage& page);
    int pageCount() const { return m_pageCount; }

    // Runs the sheet modally over parent. Answers the system sheet's result: positive when
    // it closed with OK or Finish, 0 when cancelled, -1 when it could not be shown.
    INT_PTR run(HWND parent);

    // The sheet window while it runs, nullptr otherwise.
    HWND handle() const { return m_hWnd; }
    void setWizardButtons(DWORD flags) const;

private:
    static int CALLBACK sheetCallback(HWND wnd, UINT msg, LPARAM lParam);

    std::string m_title;
    bool m_wizard;
    std::vector<HPROPSHEETPAGE> m_pending;
    int m_pageCount = 0;
    HWND m_hWnd = nullptr;
};

} // namespace ui
