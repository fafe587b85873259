/*
 * Pages of the remote-operation wizard, and the sheet that runs them. Run adds the computer page
 * and the operation page. The computer page lists the computer list's names with check boxes; on
 * Next it puts the checked names into the wizard's ChosenComputers. The first Next on the
 * operation page appends the option pages and the summary page. Option pages offer Back and Next;
 * the summary offers Back and Finish.
 */
#include "console/computers/dialogs/RemoteOpWizard.h"

#include <commctrl.h>

#include "console/computers/ComputerNames.h"
#include "ui/ListViewCtrl.h"
#include "ui/ResourceModule.h"

namespace {

constexpr char kComputerColumn[] = "Computer";

} // namespace

COpSelComputerPage::COpSelComputerPage(CRemoteOpWizard& wizard)
    : ui::PropertyPage(ui::resourceModule(), kTemplateId), m_wizard(wizard)
{
}

bool COpSelComputerPage::onInit()
{
    const ui::ListViewCtrl list(item(kComputerList));
    list.setExtendedStyle(LVS_EX_CHECKBOXES);
    const RECT client = list.clientRect();
    // The scroll bar's width is kept free, so a vertical scroll bar does not also force a
    // horizontal one.
    list.insertColumn(0, kComputerColumn, client.right - client.left - GetSystemMetrics(SM_CXVSCROLL));
    std::vector<std::string> names;
    ReadComputerNames(m_wizard.List(), names);
    for (const std::string& name : names)
        list.insertItem(list.itemCount(), name.c_str());
    return true;
}

int COpSelComputerPage::onWizardNext()
{
    const ui::ListViewCtrl list(item(kComputerList));
    std::vector<std::string>& chosen = m_wizard.ChosenComputers();
    // Rebuilt on every Next, so going Back and changing the checks replaces the earlier choice.
    chosen.clear();
    for (int row = 0; row < list.itemCount(); ++row) {
        if (list.isChecked(row))
            chosen.push_back(list.itemText(row, 0));
    }
    // 0 lets the wizard go on to the following page.
    return 0;
}

COpSelOperationPage::COpSelOperationPage(CRemoteOpWizard& wizard)
    : ui::PropertyPage(ui::resourceModule(), kTemplateId), m_wizard(wizard)
{
}

int COpSelOperationPage::onWizardNext()
{
    // Adding the pages again on a second Next would show each option page twice.
    if (!m_pagesAdded) {
        m_pagesAdded = true;
        m_wizard.AddOptionPages();
    }
    return 0;
}

COpSetExeOptionsPage::COpSetExeOptionsPage() : ui::PropertyPage(ui::resourceModule(), kTemplateId)
{
}

bool COpSetExeOptionsPage::onSetActive()
{
    setWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return true;
}

COpSummaryPage::COpSummaryPage() : ui::PropertyPage(ui::resourceModule(), kTemplateId)
{
}

bool COpSummaryPage::onSetActive()
{
    setWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return true;
}

int COpSummaryPage::onWizardBack()
{
    setWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return 0;
}

CRemoteOpWizard::CRemoteOpWizard(IComputerList& list, ConsoleServices& console, ComputerMgrSite& site)
    : ui::PropSheet(kTitle, true), m_list(list), m_console(console), m_site(site), m_computerPage(*this),
      m_operationPage(*this)
{
}

INT_PTR CRemoteOpWizard::Run()
{
    addPage(m_computerPage);
    addPage(m_operationPage);
    HWND owner = GetActiveWindow();
    // With no active window, the main window owns the wizard.
    return m_site.RunPropertySheet(*this, owner != nullptr ? owner : m_console.MainWindow());
}

void CRemoteOpWizard::AddOptionPages()
{
    // kOptionPageCount option pages, then the summary; m_addedPages owns them for as long as the
    // wizard lives.
    for (int i = 0; i < COpSelOperationPage::kOptionPageCount; ++i) {
        m_addedPages.push_back(std::make_unique<COpSetExeOptionsPage>());
        addPage(*m_addedPages.back());
    }
    m_addedPages.push_back(std::make_unique<COpSummaryPage>());
    addPage(*m_addedPages.back());
}
