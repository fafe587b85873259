#pragma once
// "Import Options": copies settings files from a local folder into the storage
// location. Lists the folder's console-user file, global user list and the loaded
// snap-ins' files; each row may be given another storage name (for a per-group
// file: another group's). Ends with 1 after an import, 2 otherwise.
//
// Importing "dunmgr.ad" replaces the console's users and privileges: it also needs
// privilege 7 ("Manage VOS Users") at modify level, and the file must load in a
// scratch privilege object. The window does not store it: it hands its bytes to
// the opener (ImportedPrivilegeData), which stores them once someone has signed in
// to them, with the stored file as it was before, to be put back should the
// console's own object refuse the new one. A storage name that the storage location
// keeps for itself, that is no plain file name, or that the storage could not hold
// whole after its own folder, is refused with its reason.

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

#include "console/transfers/PrivilegeDataCheck.h"
#include "console/transfers/TransferDlg.h"

inline constexpr char kImportBrowseInstruction[] = "Select the folder where files will be imported from...";
inline constexpr char kImportNameHeading[] = "Imported Name";
inline constexpr char kStoredUsersUnreadableText[] =
    "The console's users stored in \"dunmgr.ad\" could not be read, so they could not be kept should the "
    "imported ones fail to load. Nothing was imported.";
// A typed name that ImportNameRefusal refuses: the name, then the reason.
inline constexpr char kRefusedImportNameText[] = "A file cannot be imported as \"%s\": %s.";

// False when name holds any of \ / : * ? " < > |.
bool IsValidGroupName(const std::string& name);

class CImportDlg : public CTransferDlg {
public:
    CImportDlg(ConsoleServices& console, TransferServices services);

    void ScanFolder();
    void OnImport();
    // Empty or forbidden characters: the message, the editor again, and false.
    bool OnEndLabelEdit(int row, const char* text) override;

    // A file for "dunmgr.ad" was read and loads as the console's users; it is not
    // stored yet.
    bool PrivilegeDataImported() const { return m_importedPrivilegeData.has_value(); }
    const std::string& ImportedPrivilegeData() const { return *m_importedPrivilegeData; }
    // The stored "dunmgr.ad" as it was before the import.
    const StoredFileCopy& PrivilegeDataBefore() const { return m_privilegeDataBefore; }

protected:
    void OnFolderChosen() override { ScanFolder(); }
    void OnStart() override { OnImport(); }
    // Import only while a row is ticked and the user may import.
    void OnItemChanged() override;

private:
    // False, after saying so, when the stored file cannot be kept.
    bool KeepStoredPrivilegeData();

    std::optional<std::string> m_importedPrivilegeData;
    StoredFileCopy m_privilegeDataBefore;
    // What the storage puts before every name: a name measured with it fits the path
    // the storage opens.
    std::size_t m_storagePrefix;
};
