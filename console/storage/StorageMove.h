#pragma once
// Moves the console's own file-objects and privilege objects to a storage location
// that an attach has tested, step by step, and puts everything back when a step
// fails, so the console is never left half on the new location.

#include <windows.h>

#include <string>

#include "outside/IPrivilegeObject.h"

struct IFileObjects;
struct IPrivilegeObject;
struct SignedInUser;

enum class StorageMoveStep {
    None,        // moved
    UserCheck,   // the new location could not be opened to check the user: nothing was changed
    ReadCurrent, // the current settings could not be read: nothing was changed
    StorageType,
    Location,
    Rebind,
    FileStorage,
    PrivilegeData, // "dunmgr.ad" of the new location did not load
    SignedInUser,  // the new location's data refused the signed-in user
};

struct StorageMoveResult {
    StorageMoveStep failedStep = StorageMoveStep::None;
    HRESULT error = S_OK;
    // After a failure: the old type and location are stored and bound again.
    bool restored = true;
    // After a failure at SignedInUser once the console's privilege object had taken
    // the new data: the old data is loaded again, but nobody is signed in to it (the
    // console never holds the user's password). The user is checked against the new
    // data first, on objects of the move's own, so this happens only when that data
    // changes between the check and the hand-over.
    bool signInLost = false;

    bool moved() const { return failedStep == StorageMoveStep::None; }
};

// The text a file-objects object is bound with: "FOLDER:" or "WINSERVER:" by the
// storage type, then the location.
std::string BoundLocationText(DWORD type, const std::string& location);

// Checks that the new location's "dunmgr.ad" takes the user signed in during the
// attach, on a fresh file-objects and privilege object, and only then stores type
// and location in the console's file-objects object, rebinds it, reloads
// "dunmgr.ad" into the console's privilege object from the new location's storage
// and hands it that user. A user the new data refuses thus never costs the console
// its own signed-in user.
StorageMoveResult MoveToStorageLocation(IFileObjects* files, IPrivilegeObject* privileges, DWORD type,
                                        const std::string& location, const SignedInUser& user);

// A fresh privilege object that has loaded "dunmgr.ad" through the file storage of
// files; E_FAIL when none could be created, else the storage's or the load's
// answer. The object is handed out whenever it was created, also when the load
// failed: the caller releases it.
HRESULT OpenPasswordFile(IFileObjects* files, IPrivilegeObject** privileges);
