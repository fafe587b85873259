#pragma once
// Sign-in at start-up and the check of the current group: plain steps over the
// servers and the user values, which the application object runs in its order.

#include <windows.h>

#include <string>

#include "console/app/SettingsKeys.h"

struct IFileObjects;
struct IPrivilegeObject;
struct SignedInUser;

enum class SignInOutcome { SignedIn, Cancelled, Failed };

// How many times a sign-in is offered before it counts as failed.
inline constexpr int kSignInAttempts = 3;

// What the sign-in says it connects to: this computer's settings folder, or a server
// whose name follows the prefix. The start-up sign-in and the storage-location
// settings' Attach say the same.
inline constexpr char kLocalSignInPrompt[] = "Connecting to Local Computer";
inline constexpr char kServerSignInPromptPrefix[] = "Connecting to ";

// Signs user in through the privilege server's dialog (owned by owner, may be
// null) with prompt, kSignInAttempts tries at most; Cancel ends at once. Once signed
// in, user holds the name the server reports (as it was when it reports none), and
// record, when given, the user for another instance (SetSignedInUser).
SignInOutcome SignInWithTries(IPrivilegeObject* privileges, HWND owner, const char* prompt,
                              char (&user)[kTextBufferSize], SignedInUser* record = nullptr);

// Signs user in at start-up (SignInWithTries, no owner) with a prompt that names
// the storage location.
SignInOutcome SignInUser(IFileObjects* files, IPrivilegeObject* privileges, char (&user)[kTextBufferSize]);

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
