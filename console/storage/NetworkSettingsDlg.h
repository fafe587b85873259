#pragma once
// "Network Configuration": where the console's managed data lives (this computer's
// settings folder or a central server) and how often the files are checked for
// updates. Attach tests a new location with short-lived objects and signs the user
// in there; only OK after a successful attach moves the console's own objects,
// which are reconfigured in place, never replaced.
//
// Ends with 1 when an attach succeeded in it (the frame then follows the console
// over to the new location), with 2 when privilege 4 is refused, else with 0. The
// code is settled as the attach succeeds: even Cancel ends with it then.

#include <windows.h>

#include <string>

#include "console/app/ConsoleServices.h"
#include "console/storage/StorageAttach.h"
#include "ui/Dialog.h"
#include "ui/HyperLink.h"

class IFileObjects;

// Told when the server edit holds a longer name than the attach takes (the edit
// takes no more when typed into; the computer browser's answer can be longer).
inline constexpr char kServerNameTooLongText[] =
    "The server name is longer than 259 characters, the longest name the console can attach to. Nothing was "
    "attached.";

class CNetworkSettingsDlg : public ui::Dialog {
public:
    explicit CNetworkSettingsDlg(ConsoleServices& services);
    ~CNetworkSettingsDlg() override;

    // Modal from the language module's template, owned by owner.
    INT_PTR DoModal(HWND owner);

protected:
    bool onInit() override;
    bool onCommand(WORD id, WORD code, HWND control) override;
    void onOK() override;
    void onCancel() override;
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    // The steps of onInit. False when the user may not even view the settings.
    bool TakeAccess();
    void FindControls();
    void ShowInterval(IFileObjects* files);
    void ShowLocation(IFileObjects* files);
    void StartUnchanged();
    void LockForViewing();
    void OnTypeChanged(WORD id);
    void OnEditChanged();
    void OnSelectServer();
    void OnAttach();
    void OnHelp(const HELPINFO* help);
    // The attach once the location is known: test, user file, sign-in.
    void TestLocation(DWORD type, const std::string& location, const std::string& prompt, bool fullTest);
    void ShowFolderLabel();
    void MarkChanged();
    int Box(const char* text, UINT type) const;
    int StringBox(int id, UINT type) const;

    ConsoleServices& m_services;
    HWND m_interval = nullptr;
    HWND m_serverName = nullptr;
    HWND m_localButton = nullptr;
    HWND m_serverButton = nullptr;
    HWND m_selectButton = nullptr;
    HWND m_attachButton = nullptr;
    HWND m_okButton = nullptr;
    HWND m_folderLabel = nullptr;
    HWND m_spin = nullptr;
    ui::HyperLink m_productLink;
    bool m_mayModify = false;
    bool m_mayView = false;
    bool m_changed = false;
    StorageAttach m_attach;
};
