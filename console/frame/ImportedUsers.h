#pragma once
// The frame's part of an import that brought new console users ("dunmgr.ad"): they
// become the stored users only once someone has signed in to them, as at start-up
// (the same number of tries). Until then the storage and the console's privilege
// object hold the old users and the signed-in user stays signed in; a sign-in that
// is cancelled or fails leaves everything so and says which.

#include <windows.h>

#include <string>

#include "console/transfers/PrivilegeDataCheck.h"

class CVOSApp;

inline constexpr char kSignInAgainPrompt[] =
    "The console's users were imported. Sign in again: they replace the stored users only once someone has signed "
    "in to them";
// The sign-in to the imported users did not come about; the user's name follows.
inline constexpr char kImportedUsersCancelledText[] =
    "Nobody signed in to the imported console users, so they were not stored: \"dunmgr.ad\" and the console's "
    "users stay as they were. You stay signed in as ";
inline constexpr char kImportedUsersRefusedText[] =
    "The sign-in to the imported console users failed three times, so they were not stored: \"dunmgr.ad\" and the "
    "console's users stay as they were. You stay signed in as ";
// Signed in, but the sign-in record could not carry the user to the console's object.
inline constexpr char kImportedUsersNotHandedOverText[] =
    "The sign-in to the imported console users could not be handed to the console (a password longer than 22 "
    "characters), so they were not stored: \"dunmgr.ad\" and the console's users stay as they were. You stay signed "
    "in as ";
// No privilege object could be loaded with them for the sign-in.
inline constexpr char kImportedUsersUnloadableText[] =
    "The imported console users could not be loaded for the sign-in, so they were not stored: \"dunmgr.ad\" and "
    "the console's users stay as they were. You stay signed in as ";
// Signed in, but the storage refused the file.
inline constexpr char kImportedUsersNotStoredText[] =
    "The imported console users could not be stored in the storage location: \"dunmgr.ad\" and the console's users "
    "stay as they were. You stay signed in as ";
// The console's users could not be loaded after the imported file was stored.
inline constexpr char kImportedUsersPutBackText[] =
    "The imported console users could not be loaded, so the earlier \"dunmgr.ad\" was put back. The console goes on "
    "with its users as they were, and you stay signed in.";
inline constexpr char kImportedUsersNotPutBackText[] =
    "The imported console users could not be loaded, and the earlier \"dunmgr.ad\" could not be put back. The "
    "console goes on with its users as they were until it ends, but VOS will not start on this storage location "
    "until a readable \"dunmgr.ad\" is there again.";
// The imported users were stored and loaded, but the sign-in did not carry over.
inline constexpr char kSignedOutText[] =
    "The console's users were replaced by the import, and nobody is signed in to them now.\n"
    "Every command that needs a privilege is refused until VOS is started again.";

// Signs in to users (the imported file's bytes, already loaded once) and, once
// signed in, stores them, reloads the console's privilege object and keeps the user
// signed in to it; before is the stored file as it was, put back should the
// console's object refuse the new one. Boxes and the sign-in are owned by frame.
void TakeImportedUsers(CVOSApp& app, HWND frame, const std::string& users, const StoredFileCopy& before);
