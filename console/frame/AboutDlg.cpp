/*
 * Fills the About box's component list: three columns sized from the list's client width, then one
 * row per snap-in the snap-in manager walks, with the version and build texts the snap-in reports,
 * or a not-available text when it does not answer. The list control is attached on init and
 * detached on destroy, so it is used only while the window lives. The File Versions button opens a
 * second modal dialog over the same snap-in manager.
 */
#include "console/frame/AboutDlg.h"

#include <cstring>
#include <string>

#include "console/app/StringResources.h"
#include "console/frame/FileVersionDlg.h"
#include "console/frame/FileVersionInfo.h"
#include "console/snapins/SnapinMgr.h"
#include "outside/SnapinCallback.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/AboutDialog.h"
#include "ui/ResourceModule.h"
#include "console/app/CommandHold.h"

CAboutDlg::CAboutDlg(CSnapinMgr& snapins) : m_snapins(snapins)
{
}

INT_PTR CAboutDlg::DoModal(HWND owner)
{
    return doModal(ui::resourceModule(), IDD_ABOUT, owner);
}

bool CAboutDlg::onInit()
{
    m_list.attach(item(IDC_ABOUT_COMPONENTS));
    centerWindow();
    AddColumns();
    AddComponents();
    return true;
}

void CAboutDlg::onDestroyed()
{
    m_list.attach(nullptr);
}

void CAboutDlg::AddColumns()
{
    // The vertical scroll bar's width is taken off first, so the columns still fit once it shows;
    // a 420-pixel client and a 20-pixel bar give 400, split 200, 100 and 100.
    const int width = m_list.clientRect().right - GetSystemMetrics(SM_CXVSCROLL);
    m_list.insertColumn(0, AppText(IDS_COLUMN_COMPONENT), width / 2, LVCFMT_LEFT);
    m_list.insertColumn(1, AppText(IDS_COLUMN_VERSION), width / 4, LVCFMT_RIGHT);
    m_list.insertColumn(2, AppText(IDS_COLUMN_BUILD), width / 4, LVCFMT_RIGHT);
}

void CAboutDlg::AddComponents()
{
    SnapinPosition position = 0;
    // GetFirst sets position and GetNext advances it; the walk ends at the first null record.
    for (SnapinRecord* record = m_snapins.GetFirst(position); record != nullptr; record = m_snapins.GetNext(position)) {
        std::string name;
        m_snapins.GetName(record, name);
        // The list keeps itself sorted: the row lands where its name belongs, and
        // its other columns go to that row.
        const int row = m_list.insertItem(m_list.itemCount(), name.c_str());
        // A row that could not be inserted gets no version texts, and the next snap-in is still
        // tried.
        if (row < 0)
            continue;
        // Zeroed first, so a field the snap-in leaves untouched reads as an empty text.
        SnapinVersion version = {};
        const bool answered = m_snapins.GetVersion(record, &version);
        // The snap-in's texts are read within their fields, ended or not.
        const std::string versionText = answered
            ? std::string(version.version, strnlen(version.version, sizeof version.version))
            : kNotAvailableText;
        const std::string buildText = answered
            ? std::string(version.build, strnlen(version.build, sizeof version.build))
            : kNotAvailableText;
        m_list.setItemText(row, 1, versionText.c_str());
        m_list.setItemText(row, 2, buildText.c_str());
    }
}

bool CAboutDlg::commandsHeld() const
{
    return IsCommandHeld(level());
}

bool CAboutDlg::onButtonClicked(WORD id)
{
    // Any other button is not claimed here.
    if (id != IDC_ABOUT_FILE_VERSIONS)
        return false;
    // Runs modally on the stack and is closed before this handler returns, with the About box
    // still open beneath it.
    CFileVersionDlg versions(m_snapins);
    versions.DoModal(GetActiveWindow());
    return true;
}
