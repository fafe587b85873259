#pragma once
// What the export and import windows list, built apart from the windows: the files
// of the storage location that can be exported, the files of a local folder that
// can be imported, and the copy lists made of the ticked rows.

#include <windows.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "console/transfers/FileCopyPair.h"
#include "outside/IPrivilegeObject.h"

struct IFileObjects;

// A loaded snap-in's display name and its settings files in order; a name that
// begins with "." is the extension of per-group files.
struct SnapinFiles {
    std::string name;
    std::vector<std::string> specs;
};

struct TransferRow {
    std::string name;      // export: the storage name; import: the found file name
    std::string component; // "Global Settings", "Global User List" or the snap-in
    ULONGLONG size = 0;
    bool sizeKnown = false;
};

inline constexpr char kExportUserListName[] = "userlist.kdb";
inline constexpr char kImportUserListName[] = "userlist.kru";

// "dunmgr.ad", "userlist.kdb", then each snap-in's files, per-group files once per
// group in the group list's order. Without a group list no snap-in row is listed.
// A size the storage cannot report is unknown and counts 0.
std::vector<TransferRow> ListExportRows(IFileObjects* files, const std::vector<SnapinFiles>& snapins);

// The files of folder that match "dunmgr.ad", "userlist.kru" and the snap-ins'
// files ("*" + extension for per-group files), in that order, each pattern's
// matches in the order the file system gives them. A spec that is not a plain
// file name matches nothing.
std::vector<TransferRow> ScanImportFolder(const std::string& folder, const std::vector<SnapinFiles>& snapins);

// One ticked row on its way to the copy list.
struct TransferChoice {
    std::string storageName;
    std::string localName;
};

// The copy list, with the rows that cannot be copied named apart: a local name that
// is not one plain file name, or a path or name that would not fit its field.
struct CopyListBuild {
    std::vector<FileCopyPair> pairs;
    std::vector<std::string> unsafeNames;
    std::vector<std::string> tooLong;
    // Storage names an import may not write, each with its reason.
    std::vector<std::pair<std::string, const char*>> refused;
};

// Why an imported file may not be stored under a name.
inline constexpr char kStorageOwnNameReason[] =
    "the storage location keeps a file of this name for itself, and the import would replace it";
inline constexpr char kDeviceNameReason[] = "the name is that of a device, not of a file";
inline constexpr char kUnusableStorageNameReason[] =
    "the name cannot be one file of the storage location (it holds a path or a control character, or ends in a dot "
    "or a blank)";
inline constexpr char kStorageNameTooLongReason[] =
    "the name is too long for the storage location, which holds a file name of at most 255 characters and its "
    "folder and the name together in at most 259";

// Null when an imported file may be stored under storageName, else the reason it may
// not: the names the Group Manager refuses for a group's files (the storage's own
// files and devices, in any letter case, with trailing dots or blanks too), any
// name that is not one plain file name, and one that the storage could not hold
// whole after the storagePrefix characters it puts before every name
// (StoragePrefixLength). "dunmgr.ad" itself may be: its import has checks of its own.
const char* ImportNameRefusal(const std::string& storageName, std::size_t storagePrefix);

// Export: source the storage name, destination folder + "\" + the local name.
CopyListBuild BuildExportList(const std::string& folder, const std::vector<TransferChoice>& choices);
// Import: source folder + "\" + the local name, destination the storage name. A
// storage name that ImportNameRefusal refuses is left out with its reason, by that
// name; a local name that is not one plain file name is left out like an export's.
CopyListBuild BuildImportList(const std::string& folder, const std::vector<TransferChoice>& choices,
                              std::size_t storagePrefix);
