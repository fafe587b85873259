#include "ui/PropertyPage.h"

namespace ui {
namespace {

const char kObjectProperty[] = "VOS.ui.PropertyPage";

} // namespace

PropertyPage::PropertyPage(HINSTANCE module, UINT templateId, const char* title)
    : m_module(module), m_templateId(templateId), m_title(title)
{
}

HPROPSHEETPAGE PropertyPage::createPage()
{
    PROPSHEETPAGEA page{};
    page.dwSize = sizeof(page);
    page.dwFlags = PSP_DEFAULT | (m_title != nullptr ? PSP_USETITLE : 0u);
    page.hInstance = m_module;
    page.pszTemplate = MAKEINTRESOURCEA(m_templateId);
    page.pszTitle = m_title;
    page.pfnDlgProc = &PropertyPage::pageProc;
    page.lParam = reinterpret_cast<LPARAM>(this);
    return CreatePropertySheetPageA(&page);
}

void PropertyPage::setWizardButtons(DWORD flags) const
{
    HWND owner = sheet();
    if (owner != nullptr)
        PostMessageA(owner, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

INT_PTR CALLBACK PropertyPage::pageProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    PropertyPage* self = static_cast<PropertyPage*>(GetPropA(wnd, kObjectProperty));
    if (self == nullptr) {
        if (msg != WM_INITDIALOG)
            return FALSE;
        self = reinterpret_cast<PropertyPage*>(reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
        self->m_hWnd = wnd;
        SetPropA(wnd, kObjectProperty, self);
    }
    return self->dispatch(msg, wParam, lParam);
}

INT_PTR PropertyPage::dispatch(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        return onInit() ? TRUE : FALSE;
    case WM_COMMAND:
        return onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        LRESULT result = 0;
        if (!sheetNotification(header, result) && !onNotify(header, result))
            return FALSE;
        SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case WM_NCDESTROY:
        RemovePropA(m_hWnd, kObjectProperty);
        m_hWnd = nullptr;
        return FALSE;
    default: {
        INT_PTR result = 0;
        return onMessage(msg, wParam, lParam, result) ? result : FALSE;
    }
    }
}

bool PropertyPage::sheetNotification(NMHDR* header, LRESULT& result)
{
    // The sheet's notifications come from the sheet window itself.
    if (header == nullptr || header->hwndFrom != sheet())
        return false;
    switch (header->code) {
    case PSN_SETACTIVE:
        result = onSetActive() ? 0 : -1;
        return true;
    case PSN_KILLACTIVE:
        result = onKillActive() ? FALSE : TRUE;
        return true;
    case PSN_WIZNEXT:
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
        result = onApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        return true;
    default:
        return false;
    }
}

bool PropertyPage::onInit()
{
    return true;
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

bool PropertyPage::onCommand(WORD, WORD, HWND)
{
    return false;
}

bool PropertyPage::onNotify(NMHDR*, LRESULT&)
{
    return false;
}

bool PropertyPage::onMessage(UINT, WPARAM, LPARAM, INT_PTR&)
{
    return false;
}

} // namespace ui
