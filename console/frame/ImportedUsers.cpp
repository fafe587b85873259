#include "console/frame/ImportedUsers.h"

#include <cstring>

#include "console/app/UserPrompt.h"
#include "console/app/SignIn.h"
#include "console/app/VOSApp.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"

namespace {

constexpr LONG kSignedInUserFlags = 1;
// The text that names the longest password the record carries.
static_assert(kSignedInPasswordMax == 22);

// The record carries the password in the clear: it is wiped on every path.
struct WipedRecord {
    SignedInUser user{};
    WipedRecord() = default;
    ~WipedRecord() { SecureZeroMemory(&user, sizeof user); }
    WipedRecord(const WipedRecord&) = delete;
    WipedRecord& operator=(const WipedRecord&) = delete;
};

IFileStorage* StorageOf(CVOSApp& app)
{
    IFileStorage* storage = nullptr;
    if (!app.FileObjects() || FAILED(app.FileObjects()->GetFileStorage(&storage)))
        return nullptr;
    return storage;
}

void Tell(CVOSApp& app, HWND frame, const std::string& text)
{
    Prompt().Tell(frame, text.c_str(), app.Title().c_str(), MB_ICONEXCLAMATION);
}

std::string StillSignedIn(const char* text, CVOSApp& app)
{
    return text + ("\"" + app.UserName() + "\".");
}

} // namespace

void TakeImportedUsers(CVOSApp& app, HWND frame, const std::string& users, const StoredFileCopy& before)
{
    WipedRecord record;
    SignInOutcome outcome = SignInOutcome::Failed;
    bool handedOver = false;
    char user[kTextBufferSize] = {};
    std::strncpy(user, app.UserName().c_str(), sizeof user - 1);
    // The sign-in goes to the imported users alone; the console's own object, still
    // on the stored users, keeps its signed-in user meanwhile.
    const bool loaded = WithScratchPrivileges(users, [&](IPrivilegeObject& imported) {
        outcome = SignInWithTries(&imported, frame, kSignInAgainPrompt, user, &record.user);
        // The record must sign the console's object in as well: one that does not
        // carry the user whole (a password longer than it holds) would leave nobody
        // signed in once the users are replaced.
        handedOver = outcome == SignInOutcome::SignedIn &&
            SUCCEEDED(imported.SetSignedInUser(record.user.userName, record.user.password, kSignedInUserFlags));
    });
    if (!handedOver) {
        const char* text = !loaded                ? kImportedUsersUnloadableText
            : outcome == SignInOutcome::SignedIn  ? kImportedUsersNotHandedOverText
            : outcome == SignInOutcome::Cancelled ? kImportedUsersCancelledText
                                                  : kImportedUsersRefusedText;
        Tell(app, frame, StillSignedIn(text, app));
        return;
    }

    IFileStorage* storage = StorageOf(app);
    if (!storage || !PutBackStoredFile(*storage, kPrivilegeDataFile, StoredFileCopy{true, users})) {
        Tell(app, frame, StillSignedIn(kImportedUsersNotStoredText, app));
        return;
    }
    // The stored file may still be refused (another console replaced it meanwhile):
    // the old file then goes back, and the privilege object, whose failed load changed
    // nothing, holds the users that file has and its signed-in user.
    if (!app.Privileges() || !app.LoadPrivilegeData()) {
        const bool putBack = PutBackStoredFile(*storage, kPrivilegeDataFile, before);
        Tell(app, frame, putBack ? kImportedUsersPutBackText : kImportedUsersNotPutBackText);
        return;
    }
    if (FAILED(app.Privileges()->SetSignedInUser(record.user.userName, record.user.password, kSignedInUserFlags))) {
        Tell(app, frame, kSignedOutText);
        return;
    }
    app.SetUserName(user);
}
