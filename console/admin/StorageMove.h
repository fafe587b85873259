#pragma once
// Moves the console's own file-objects and privilege objects to a storage location
// that an attach has tested, step by step, and puts everything back when a step
// fails, so the console is never left half on the new location.

#include <windows.h>

#include <string>

struct IFileObjects;
struct IPrivilegeObject;
struct SignedInUser;

inline constexpr char kPrivilegeDataFileName[] = "dunmgr.ad";

enum class StorageMoveStep {
    None,            // moved
    ReadCurrent,     // the current settings could not be read: nothing was changed
    StorageType,
    Location,
    Rebind,
    FileStorage,
    PrivilegeData,   // "dunmgr.ad" of the new location did not load
    SignedInUser,    // the new location's data refused the signed-in user
};

struct StorageMoveResult {
    StorageMoveStep failedStep = StorageMoveStep::None;
    HRESULT error = S_OK;
    // After a failure: the old type and location are stored and bound again.
    bool restored = true;
    // After a failure at SignedInUser: the old privilege data is loaded again, but
    // nobody is signed in to it (the console never holds the user's password).
    bool signInLost = false;

    bool moved() const { return failedStep == StorageMoveStep::None; }
};

// Stores type and location in the console's file-objects object, rebinds it,
// reloads "dunmgr.ad" into the console's privilege object from the new location's
// storage and hands it the user signed in during the attach.
StorageMoveResult MoveToStorageLocation(IFileObjects* files, IPrivilegeObject* privileges, DWORD type,
                                        const std::string& location, const SignedInUser& user);

// A fresh privilege object that has loaded "dunmgr.ad" through the file storage of
// files; E_FAIL when none could be created, else the storage's or the load's
// answer. The object is handed out whenever it was created, also when the load
// failed: the caller releases it.
HRESULT OpenPasswordFile(IFileObjects* files, IPrivilegeObject** privileges);
