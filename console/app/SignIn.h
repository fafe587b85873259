#pragma once
// Sign-in at start-up and the check of the current group: plain steps over the
// servers and the user values, which the application object runs in its order.

#include <windows.h>

#include <string>

class ConsoleServices;
struct IFileObjects;

// Signs in the last user (per-user "LastUser", "Admin" without one) through the
// privilege server, three tries at most, and stores who signed in as "LastUser".
// The signed-in name, or false when sign-in failed or the user cancelled.
bool SignInConsoleUser(ConsoleServices& console, std::string* user);

// True when the group manager lists a group of exactly this name.
bool GroupExists(IFileObjects* files, const std::string& group);

// The store's default group, made as "Default" when the store has none; group is
// left as it is without a group manager.
void TakeDefaultGroup(IFileObjects* files, std::string& group);

// When the group the store resolves for the Windows user differs from group, asks
// (owned by owner) whether to change to it, and does when the answer is yes.
void ConfirmGroupForUser(IFileObjects* files, HWND owner, std::string& group);

// What the status bar says of the storage location: "Not Active" for a local
// folder, the runtime service's "StorageInfo" for a server, else "Unknown".
std::string StorageTextOf(IFileObjects* files);
