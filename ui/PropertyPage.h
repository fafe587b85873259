// A page of a property sheet or wizard, from a template of a given module, run by the
// layer's one dialog procedure (DialogProcedure.h); the sheet's notifications arrive as
// the typed handlers below, the rest at onNotify.
#pragma once

#include "ui/DialogProcedure.h"

#include <prsht.h>

namespace ui {

class PropertyPage : public DialogProcedure {
public:
    // title nullptr: the template's caption.
    PropertyPage(HINSTANCE module, UINT templateId, const char* title = nullptr);

    // The page handle for a sheet; the sheet owns it once added. The object must live
    // as long as the sheet that shows it.
    HPROPSHEETPAGE createPage();

    UINT templateId() const { return m_templateId; }
    HWND sheet() const { return m_hWnd != nullptr ? GetParent(m_hWnd) : nullptr; }
    // PSWIZB_ flags for the running wizard.
    void setWizardButtons(DWORD flags) const;

protected:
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

private:
    static INT_PTR CALLBACK pageProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The sheet's own notifications go to the handlers above, the rest to onNotify.
    bool routeNotify(NMHDR* header, LRESULT& result) override;
    bool sheetNotification(NMHDR* header, LRESULT& result);

    HINSTANCE m_module;
    UINT m_templateId;
    const char* m_title;
};

} // namespace ui
