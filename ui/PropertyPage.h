// A page of a property sheet or wizard, from a template of a given module. Like Dialog,
// the page procedure stores the object at WM_INITDIALOG and calls its virtual
// handlers; the sheet's notifications arrive as the typed handlers below.
#pragma once

#include "ui/Window.h"

#include <commctrl.h>
#include <prsht.h>

namespace ui {

class PropertyPage : public Window {
public:
    // title nullptr: the template's caption.
    PropertyPage(HINSTANCE module, UINT templateId, const char* title = nullptr);
    PropertyPage(const PropertyPage&) = delete;
    PropertyPage& operator=(const PropertyPage&) = delete;
    virtual ~PropertyPage() = default;

    // The page handle for a sheet; the sheet owns it once added. The object must live
    // as long as the sheet that shows it.
    HPROPSHEETPAGE createPage();

    UINT templateId() const { return m_templateId; }
    HWND sheet() const { return m_hWnd != nullptr ? GetParent(m_hWnd) : nullptr; }
    // PSWIZB_ flags for the running wizard.
    void setWizardButtons(DWORD flags) const;

protected:
    virtual bool onInit();
    // True accepts the activation.
    virtual bool onSetActive();
    // True lets the page be left.
    virtual bool onKillActive();
    // 0 goes on to the neighbouring page, -1 stays, a template id goes to that page.
    virtual int onWizardNext();
    virtual int onWizardBack();
    // True lets the wizard close.
    virtual bool onWizardFinish();
    // True lets the sheet be cancelled.
    virtual bool onQueryCancel();
    virtual bool onApply();
    virtual bool onCommand(WORD id, WORD code, HWND control);
    // Notifications other than the sheet's own; true = taken with result.
    virtual bool onNotify(NMHDR* header, LRESULT& result);
    // Every other message; true = taken, result being the page procedure's answer.
    virtual bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result);

private:
    static INT_PTR CALLBACK pageProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    INT_PTR dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    bool sheetNotification(NMHDR* header, LRESULT& result);

    HINSTANCE m_module;
    UINT m_templateId;
    const char* m_title;
};

} // namespace ui
