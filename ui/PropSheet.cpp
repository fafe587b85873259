#include "ui/PropSheet.h"

#include "ui/ModalWindow.h"

namespace ui {
namespace {

// The sheet callback carries no data of ours: the sheet being opened on this thread.
thread_local PropSheet* t_opening = nullptr;

} // namespace

PropSheet::PropSheet(const char* title, bool wizard) : m_title(title != nullptr ? title : ""), m_wizard(wizard)
{
}

bool PropSheet::addPage(PropertyPage& page)
{
    HPROPSHEETPAGE handle = page.createPage();
    if (handle == nullptr)
        return false;
    if (m_hWnd != nullptr) {
        if (!SendMessageA(m_hWnd, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(handle))) {
            DestroyPropertySheetPage(handle);
            return false;
        }
    } else {
        m_pending.push_back(handle);
    }
    ++m_pageCount;
    return true;
}

int CALLBACK PropSheet::sheetCallback(HWND wnd, UINT msg, LPARAM)
{
    // Comes before the first page's WM_INITDIALOG, so pages can add pages to the
    // running sheet from any of their handlers.
    if (msg == PSCB_INITIALIZED && t_opening != nullptr)
        t_opening->m_hWnd = wnd;
    return 0;
}

INT_PTR PropSheet::run(HWND parent)
{
    if (m_hWnd != nullptr)
        return -1;
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_USECALLBACK | PSH_NOAPPLYNOW | (m_wizard ? PSH_WIZARD : 0u);
    header.hwndParent = parent;
    header.hInstance = GetModuleHandleA(nullptr);
    header.pszCaption = m_title.c_str();
    header.nPages = static_cast<UINT>(m_pending.size());
    header.phpage = m_pending.data();
    header.pfnCallback = &PropSheet::sheetCallback;

    PropSheet* outer = t_opening;
    t_opening = this;
    const ModalWindow up;
    INT_PTR result = PropertySheetA(&header);
    t_opening = outer;
    m_hWnd = nullptr;
    // The sheet destroyed the page handles it was given.
    m_pending.clear();
    return result;
}

void PropSheet::setWizardButtons(DWORD flags) const
{
    if (m_hWnd != nullptr)
        PostMessageA(m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

} // namespace ui
