// About: names the console and lists the running components, one row per loaded
// snap-in with the version and build it reports. Its second button opens File
// Versions.
#pragma once

#include <windows.h>

#include "ui/Dialog.h"
#include "ui/ListViewCtrl.h"

class CSnapinMgr;

class CAboutDlg : public ui::Dialog {
public:
    explicit CAboutDlg(CSnapinMgr& snapins);

    // Modal from the language module's template; 2 when closed, -1 when it cannot open.
    INT_PTR DoModal(HWND owner);

protected:
    bool onInit() override;
    bool onButtonClicked(WORD id) override;
    // Holds its commands while a long job runs as well as under a modal window.
    bool commandsHeld() const override;
    void onDestroyed() override;

private:
    void AddColumns();
    void AddComponents();

    CSnapinMgr& m_snapins;
    ui::ListViewCtrl m_list;
};
