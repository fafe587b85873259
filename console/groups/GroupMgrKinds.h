// What the Group Manager's parts share: the kinds of the groups tree's items, the
// pictures of both trees, the window's own messages and its texts.
#pragma once

#include <windows.h>

// The item data of every item of the groups tree. Single bits: the rules test masks.
enum GroupTreeItemKind : DWORD {
    kGroupTreeNone = 0,
    kGroupTreeRoot = 1,
    kGroupTreeGroup = 2,
    kGroupTreeDefaultGroup = 4,
    kGroupTreeUsersFolder = 8,
    kGroupTreeComputersFolder = 16,
    kGroupTreeUser = 32,
    kGroupTreeComputer = 64,
    kGroupTreeNetworkGroup = 128, // only as a drag kind
};
inline constexpr DWORD kAnyGroupKinds = kGroupTreeGroup | kGroupTreeDefaultGroup;
inline constexpr DWORD kAnyMemberKinds = kGroupTreeUser | kGroupTreeComputer;

// Images of bitmap 110, shared by both trees; the sources tree tells its items'
// kinds by them.
enum GroupTreeImage : int {
    kImageUser = 0,
    kImageUsersFolder = 1, // also a network group of the directory
    kImageGroupsRoot = 2,
    kImageGroup = 3,
    kImageComputer = 4,
    kImageComputersFolder = 5,
    kImageDirectoryRoot = 6,
    kImageContainer = 7,
    kImageComputerListRoot = 8,
};

// Posted by the opening so that the trees fill once the window shows.
inline constexpr UINT kLoadTreesMessage = WM_APP + 1;
// Restarts a refused label edit once the tree has ended the old one.
inline constexpr UINT kRestartEditMessage = WM_APP + 2;
// Lists the groups again after a change found its group gone; posted, so that it
// comes when no job holds items of the old tree.
inline constexpr UINT kReloadGroupsMessage = WM_APP + 3;
// The Move To list's entry when the groups cannot be listed.
inline constexpr UINT kMoveToEmptyId = 1000;

// Texts of the window.
inline constexpr char kGroupsRootText[] = "Kestrane Groups";
inline constexpr char kUsersFolderText[] = "Users";
inline constexpr char kComputersFolderText[] = "Computers";
inline constexpr char kComputerListRootText[] = "KRC Computers";
inline constexpr char kLocalComputerText[] = "Local Computer";
inline constexpr char kDefaultSuffixText[] = " (Default)";
inline constexpr char kStatusColumnText[] = "Status Messages";
inline constexpr char kMoveToEmptyText[] = "(Empty)";
inline constexpr char kMustHaveOneGroupText[] = "Must have 1 group";
inline constexpr char kLdapLocalModeText[] = "LDAP Properties cannot be configured in Local Mode";
inline constexpr char kAddingUsersText[] = "Adding users to group...";
inline constexpr char kGroupManagerUnavailableText[] =
    "The Group Manager cannot be opened: the storage location does not hand out its groups.";
inline constexpr char kReservedGroupNameText[] =
    "A group cannot be named \"%s\": its settings files would take the name of a device or of a global settings file.";
inline constexpr char kLongGroupNameText[] =
    "A group name can have at most %d characters here: its settings files are named after it.";
