#pragma once
// "Enable Replication?": asked when the storage is a server and network-wide
// replication is off. Ends with 1 (Yes) or 2 (No or Escape); "Don't ask again."
// is remembered in "DontAskRepl" whichever way it ends. Put to the user as every
// question of the console is, through Prompt().Ask (ReplicationOffer).

#include <windows.h>

#include "console/app/ConsoleServices.h"
#include "ui/Dialog.h"

inline constexpr char kDontAskReplValue[] = "DontAskRepl";

class CAskReplDlg : public ui::Dialog {
public:
    explicit CAskReplDlg(ConsoleServices& services);

protected:
    bool onInit() override;
    void onOK() override;
    void onCancel() override;

private:
    void Answer(INT_PTR code);

    ConsoleServices& m_services;
};
