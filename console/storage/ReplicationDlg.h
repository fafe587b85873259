#pragma once
// "Replication Settings": the network-wide switch, kept by the file-objects server,
// and this computer's override, kept in three per-user values. Needs privilege 6 of
// the console: view to open, modify to change. Ends with 1 when everything was
// stored, 2 otherwise; a failed store is reported, leaves every value as it was,
// and the dialog stays open.

#include <windows.h>

#include "console/storage/ReplicationStore.h"
#include "console/app/ConsoleServices.h"
#include "ui/Dialog.h"

// Opening arguments.
enum ReplicationOpening : int {
    kShowStoredReplication = 0,
    kProposeReplication = 1, // after Yes in "Enable Replication?": the network-wide box starts ticked
};

class CReplicationDlg : public ui::Dialog {
public:
    CReplicationDlg(ConsoleServices& services, int opening);

    INT_PTR DoModal(HWND owner);

protected:
    bool onInit() override;
    bool onButtonClicked(WORD id) override;
    void onOK() override;
    void onCancel() override;

private:
    bool IsTicked(int id) const;
    void Box(const char* text) const;
    void EnableThisComputerBox();

    ConsoleServices& m_services;
    int m_opening;
    HWND m_networkWide = nullptr;
    HWND m_thisComputer = nullptr;
    HWND m_override = nullptr;
    HWND m_folderLabel = nullptr;
    bool m_mayRead = false;
    bool m_mayWrite = false;
};
