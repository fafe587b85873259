/*
 * Turns this object into a system page handle whose lParam points back at the object, so the
 * shared dialog procedure can find it on WM_INITDIALOG. After that, notifications that come from
 * the sheet window are turned into calls of the virtual handlers. Their bool or int answers become
 * the return codes the sheet expects. Other notifications go on to onNotify. Each default handler
 * accepts, so a page that overrides nothing never blocks activation, leaving, finishing,
 * cancelling or applying.
 */
#include "ui/PropertyPage.h"

namespace ui {

PropertyPage::PropertyPage(HINSTANCE module, UINT templateId, const char* title)
    : m_module(module), m_templateId(templateId), m_title(title)
{
}

HPROPSHEETPAGE PropertyPage::createPage()
{
    PROPSHEETPAGEA page{};
    page.dwSize = sizeof(page);
    // PSP_USETITLE is set only when a title was given; otherwise the template's caption is shown.
    page.dwFlags = PSP_DEFAULT | (m_title != nullptr ? PSP_USETITLE : 0u);
    page.hInstance = m_module;
    page.pszTemplate = MAKEINTRESOURCEA(m_templateId);
    page.pszTitle = m_title;
    page.pfnDlgProc = &PropertyPage::pageProc;
    // pageProc reads this pointer back, so the object must stay at this address while the sheet
    // shows it.
    page.lParam = reinterpret_cast<LPARAM>(this);
    return CreatePropertySheetPageA(&page);
}

void PropertyPage::setWizardButtons(DWORD flags) const
{
    // The sheet is the page window's parent; before the page window exists this is null and
    // nothing is posted.
    HWND owner = sheet();
    if (owner != nullptr)
        PostMessageA(owner, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

INT_PTR CALLBACK PropertyPage::pageProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A page's WM_INITDIALOG carries its PROPSHEETPAGE, whose own lParam is the page.
    return route(wnd, msg, wParam, lParam, [](LPARAM sheetPage) -> DialogProcedure* {
        return reinterpret_cast<PropertyPage*>(reinterpret_cast<const PROPSHEETPAGEA*>(sheetPage)->lParam);
    });
}

bool PropertyPage::routeNotify(NMHDR* header, LRESULT& result)
{
    // Sheet notifications are tried first, and onNotify sees only those that sheetNotification did
    // not handle.
    return sheetNotification(header, result) || onNotify(header, result);
}

bool PropertyPage::sheetNotification(NMHDR* header, LRESULT& result)
{
    // The sheet's notifications come from the sheet window itself.
    if (header == nullptr || header->hwndFrom != sheet())
        return false;
    switch (header->code) {
    case PSN_SETACTIVE:
        // The sheet reads 0 as accept and -1 as refuse.
        result = onSetActive() ? 0 : -1;
        return true;
    case PSN_KILLACTIVE:
        // The bool is inverted: TRUE tells the sheet the page may not be left.
        result = onKillActive() ? FALSE : TRUE;
        return true;
    case PSN_WIZNEXT:
        // The int is returned as is: 0, -1 or a template id.
        result = onWizardNext();
        return true;
    case PSN_WIZBACK:
        result = onWizardBack();
        return true;
    case PSN_WIZFINISH:
        result = onWizardFinish() ? FALSE : TRUE;
        return true;
    case PSN_QUERYCANCEL:
        result = onQueryCancel() ? FALSE : TRUE;
        return true;
    case PSN_APPLY:
        // A failed apply keeps the sheet open on this page.
        result = onApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        return true;
    default:
        return false;
    }
}

bool PropertyPage::onSetActive()
{
    return true;
}

bool PropertyPage::onKillActive()
{
    return true;
}

int PropertyPage::onWizardNext()
{
    return 0;
}

int PropertyPage::onWizardBack()
{
    return 0;
}

bool PropertyPage::onWizardFinish()
{
    return true;
}

bool PropertyPage::onQueryCancel()
{
    return true;
}

bool PropertyPage::onApply()
{
    return true;
}

} // namespace ui
