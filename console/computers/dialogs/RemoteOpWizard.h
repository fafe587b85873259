// "Add Remote Operation Wizard": a wizard whose first page chooses computers of the
// computer list, the second operations, further pages the options of each operation,
// and a summary page ends it. It collects the chosen computers; the later pages hold
// no data and finishing stores nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "complist/ComputerList.h"
#include "console/app/ConsoleServices.h"
#include "console/computers/ComputerMgrSite.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/ComputerManagerControls.h"
#include "ui/PropSheet.h"
#include "ui/PropertyPage.h"

class CRemoteOpWizard;

class COpSelComputerPage : public ui::PropertyPage {
public:
    static constexpr UINT kTemplateId = IDD_OP_SELECT_COMPUTERS;
    static constexpr int kComputerList = IDC_OP_COMPUTER_LIST;
    explicit COpSelComputerPage(CRemoteOpWizard& wizard);

protected:
    bool onInit() override;
    int onWizardNext() override;

private:
    CRemoteOpWizard& m_wizard;
};

class COpSelOperationPage : public ui::PropertyPage {
public:
    static constexpr UINT kTemplateId = IDD_OP_SELECT_OPERATIONS;
    static constexpr int kOptionPageCount = 3;
    explicit COpSelOperationPage(CRemoteOpWizard& wizard);

protected:
    int onWizardNext() override;

private:
    CRemoteOpWizard& m_wizard;
    // The option and summary pages go into the running wizard once; going Back to
    // this page and Next again shows the same ones.
    bool m_pagesAdded = false;
};

class COpSetExeOptionsPage : public ui::PropertyPage {
public:
    static constexpr UINT kTemplateId = IDD_OP_EXE_OPTIONS;
    COpSetExeOptionsPage();

protected:
    bool onSetActive() override;
};

class COpSummaryPage : public ui::PropertyPage {
public:
    static constexpr UINT kTemplateId = IDD_OP_SUMMARY;
    COpSummaryPage();

protected:
    bool onSetActive() override;
    int onWizardBack() override;
};

class CRemoteOpWizard : public ui::PropSheet {
public:
    static constexpr char kTitle[] = "Add Remote Operation Wizard";

    CRemoteOpWizard(IComputerList& list, ConsoleServices& console, ComputerMgrSite& site);

    // Runs the wizard modally over the active window (the main window when there is
    // none): positive when finished, 0 when cancelled.
    INT_PTR Run();

    IComputerList& List() { return m_list; }
    std::vector<std::string>& ChosenComputers() { return m_computers; }
    // Appends the option pages and the summary page to the running wizard; the wizard
    // keeps them until it is destroyed, after the sheet has returned.
    void AddOptionPages();
    int PageCount() const { return pageCount(); }

private:
    IComputerList& m_list;
    ConsoleServices& m_console;
    ComputerMgrSite& m_site;
    std::vector<std::string> m_computers;
    COpSelComputerPage m_computerPage;
    COpSelOperationPage m_operationPage;
    std::vector<std::unique_ptr<ui::PropertyPage>> m_addedPages;
};
