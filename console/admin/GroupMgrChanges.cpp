// The group changes of the Group Manager: each one made by the group manager and
// followed by the group's settings files. A new or renamed group whose files cannot
// follow is taken back; whatever does not go through is told by name.
#include "console/admin/GroupMgrDlg.h"

#include "console/admin/GroupChangeMessages.h"
#include "outside/IGroupManager.h"

namespace {

// A group change taken back because its settings files could not follow.
constexpr HRESULT kFilesDidNotFollow = HRESULT_FROM_WIN32(ERROR_CANNOT_COPY);

} // namespace

HRESULT CGroupMgrDlg::AddGroup(const std::string& name)
{
    if (!m_writeRight)
        return E_ACCESSDENIED;
    if (!m_files->IsSafeGroupName(name) || !FitsSettingsFiles(name))
        return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    const HRESULT hr = m_groups->AddGroup(name.c_str());
    if (FAILED(hr)) {
        ShowMessage(AddRefusedText(name, hr).c_str(), MB_ICONEXCLAMATION);
        return hr;
    }
    const std::optional<SettingsFileFault> fault = m_files->CreateFromDefault(name);
    if (!fault)
        return hr;
    const bool undone = SUCCEEDED(m_groups->RemoveGroup(name.c_str()));
    ShowMessage(AddFileFaultText(name, *fault, undone).c_str(), MB_ICONEXCLAMATION);
    return undone ? kFilesDidNotFollow : hr;
}

HRESULT CGroupMgrDlg::DeleteGroup(const std::string& name)
{
    if (!m_writeRight)
        return E_ACCESSDENIED;
    const HRESULT hr = m_groups->RemoveGroup(name.c_str());
    if (FAILED(hr)) {
        ShowMessage(DeleteRefusedText(name, hr).c_str(), MB_ICONEXCLAMATION);
        return hr;
    }
    const std::vector<SettingsFileFault> faults = m_files->DeleteAll(name);
    if (!faults.empty())
        ShowMessage(DeleteFileFaultText(name, faults).c_str(), MB_ICONEXCLAMATION);
    return hr;
}

HRESULT CGroupMgrDlg::RenameGroup(const std::string& oldName, const std::string& newName)
{
    if (!m_writeRight)
        return E_ACCESSDENIED;
    // A name too long for the settings files would leave them behind under the old
    // name, and the group without its settings.
    if (!m_files->IsSafeGroupName(newName) || !FitsSettingsFiles(newName))
        return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    // The group manager first: it refuses a name another console took meanwhile,
    // before any file of that group could be overwritten.
    const HRESULT hr = m_groups->RenameGroup(oldName.c_str(), newName.c_str());
    if (FAILED(hr)) {
        ShowMessage(RenameRefusedText(oldName, newName, hr).c_str(), MB_ICONEXCLAMATION);
        return hr;
    }
    const std::optional<SettingsFileFault> fault = m_files->MoveAll(oldName, newName);
    if (!fault)
        return hr;
    const bool undone = SUCCEEDED(m_groups->RenameGroup(newName.c_str(), oldName.c_str()));
    ShowMessage(RenameFileFaultText(oldName, newName, *fault, undone).c_str(), MB_ICONEXCLAMATION);
    return undone ? kFilesDidNotFollow : hr;
}
