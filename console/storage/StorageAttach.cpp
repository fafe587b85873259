/*
 * Tests a candidate storage location, signs the user in there, and later moves the console's own
 * objects to it, with a user-facing message for each failure. Test works only on short-lived
 * objects it creates; on success it keeps the type, location and signed-in user in the members.
 * Move passes these to MoveToStorageLocation and drops the signed-in user whatever the outcome, so
 * each Move needs a successful Test before it. When a failed move also lost the console's sign-in,
 * SignInAgain asks for it until it succeeds or the user gives up.
 */
#include "console/storage/StorageAttach.h"

#include "console/storage/StorageMove.h"
#include "console/app/AppSeams.h"
#include "console/app/UserPrompt.h"
#include "console/app/ConsolePrivileges.h"
#include "console/app/ConsoleServices.h"
#include "console/app/SettingsKeys.h"
#include "console/app/StringResources.h"
#include "handles/ComPtr.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"
#include "outside/language/ResourceIds.h"
#include "ui/WaitCursor.h"
#include "ui/ModalWindow.h"

namespace {

constexpr char kNetworkObjectErrorText[] = "Error initializing network object.";

// What the console says when OK cannot move it to the attached location.
constexpr char kMoveRefusedText[] = "The console stays on its previous storage location.";
constexpr char kMoveReadCurrentText[] = "The current storage settings could not be read.";
constexpr char kMoveStoreText[] = "The new storage settings could not be stored.";
constexpr char kMoveBindText[] = "The new storage location could not be opened.";
constexpr char kMovePrivilegeDataText[] =
    "The console-user file \"dunmgr.ad\" of the new storage location could not be loaded.";
constexpr char kMoveSignedInUserText[] = "The signed-in user could not be handed over to the new storage location.";
constexpr char kMoveNotRestoredText[] =
    "The previous storage location could not be restored either: check the storage settings before going on.";
constexpr char kMoveSignInAgainText[] = "Please sign in again to the previous storage location.";
constexpr char kSignInAgainPrompt[] = "Signing in to the previous storage location";
constexpr char kNobodySignedInText[] =
    "Nobody is signed in to the console now.\n\n"
    "The console keeps running on its previous storage location, but every command that needs a console "
    "privilege (File > Save, Network > Settings, Network > Replication, the Group Manager and the console users) "
    "answers that you do not have access.\n\n"
    "Choose Retry to sign in now, or close the console and start it again to sign in.";

const char* MoveFailureText(StorageMoveStep step)
{
    // StorageType and Location both report a failed store; any step not listed falls to the bind
    // text.
    switch (step) {
    case StorageMoveStep::ReadCurrent:
        return kMoveReadCurrentText;
    case StorageMoveStep::StorageType:
    case StorageMoveStep::Location:
        return kMoveStoreText;
    case StorageMoveStep::PrivilegeData:
        return kMovePrivilegeDataText;
    case StorageMoveStep::SignedInUser:
        return kMoveSignedInUserText;
    default:
        return kMoveBindText;
    }
}

// The last signed-in user, offered by the sign-in: the whole 260-byte value, cut to
// end inside the buffer.
void ReadLastUser(ConsoleServices& console, char (&buffer)[kTextBufferSize])
{
    // The full buffer size is passed and the last byte is forced to NUL, so a value that fills all
    // 260 bytes ends as 259 characters.
    console.ReadUserValue("LastUser", buffer, sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
}

} // namespace

int StorageSettingsBox(ConsoleServices& console, HWND owner, const char* text, UINT type)
{
    // The arrow replaces whatever cursor is showing, such as the wait cursor held while testing,
    // before the box appears.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return Prompt().Tell(owner, text, console.Title().c_str(), type);
}

std::string ErrorCodeText(HRESULT error)
{
    char text[32];
    // Always at least eight hex digits: E_FAIL gives " (error 0x80004005)", which is 19 characters
    // and fits the 32-byte buffer.
    wsprintfA(text, " (error 0x%08X)", static_cast<unsigned>(error));
    return text;
}

bool StorageAttach::Test(HWND owner, DWORD type, const std::string& location, const std::string& prompt, bool fullTest,
                         DWORD* interval)
{
    const std::string boundText = BoundLocationText(type, location);
    const ui::WaitCursor wait;
    handles::ComPtr<IFileObjects> files;
    // A fresh server object for the test; the console's own object is not touched until Move.
    if (FAILED(CreateFileObjectsServer(files.receive())) || !files)
        return false;
    if (FAILED(files->Initialize(boundText.c_str(), static_cast<DWORD>(boundText.size())))) {
        Box(owner, kNetworkObjectErrorText, MB_ICONHAND);
        return false;
    }
    m_console.Log("Initialized client");
    if (FAILED(files->TestConnection(fullTest ? TRUE : FALSE))) {
        m_console.Log("Network test failed");
        Box(owner, AppText(IDS_NO_COMMUNICATION), MB_ICONHAND);
        return false;
    }
    m_console.Log("Network test succeeded");
    handles::ComPtr<IPrivilegeObject> privileges;
    if (FAILED(OpenPasswordFile(files.get(), privileges.receive()))) {
        m_console.Log("Password file not found");
        Box(owner, AppText(IDS_PASSWORD_NOT_SET), MB_ICONINFORMATION);
        Box(owner, AppText(IDS_PASSWORD_NOT_SET_PROCEED), MB_ICONHAND);
        return false;
    }

    m_console.Log("Authenticating user");
    char lastUser[kTextBufferSize] = {};
    ReadLastUser(m_console, lastUser);
    // Drops any user kept from an earlier attach before SignIn fills m_signedInUser. A failed
    // sign-in forgets again, so no partial result is kept.
    Forget();
    HRESULT signedIn = E_FAIL;
    {
        const ui::ModalWindow signInWindow;
        signedIn = privileges->SignIn(lastUser, owner, prompt.c_str(), &m_signedInUser);
    }
    // The password file is released right after the sign-in; only the signed-in user is kept for
    // Move.
    privileges.reset();
    if (FAILED(signedIn)) {
        Forget();
        m_console.Log("Authentication failed");
        Box(owner, AppText(IDS_SIGN_IN_INVALID), MB_ICONHAND);
        return false;
    }
    m_console.Log("Authentication successful");

    m_console.Log("Writing new storage information");
    m_type = type;
    m_location = location;
    *interval = 0;
    // The interval was zeroed just before, and the result of this call is not checked.
    files->GetUpdateIntervalMs(interval);
    // Set only here, after every check has passed.
    m_attached = true;
    return true;
}

bool StorageAttach::Move(HWND owner)
{
    const StorageMoveResult moved = MoveToStorageLocation(m_console.FileObjects(), m_console.Privileges(), m_type,
                                                          m_location, m_signedInUser);
    // The user's password is needed no longer, whatever happened.
    Forget();
    // Cleared together with the forgotten user even on success, so a further Move needs a new
    // Test.
    m_attached = false;
    if (moved.moved())
        return true;

    m_console.Log("Changing the storage location failed");
    // For example, a failed PrivilegeData step with error 0x80004005 gives the refusal, a blank
    // line, the dunmgr.ad sentence and " (error 0x80004005)". The restore and sign-in paragraphs
    // follow when they apply.
    std::string text = std::string(kMoveRefusedText) + "\n\n" + MoveFailureText(moved.failedStep) +
        ErrorCodeText(moved.error);
    if (!moved.restored)
        text += std::string("\n\n") + kMoveNotRestoredText;
    if (moved.signInLost)
        text += std::string("\n\n") + kMoveSignInAgainText;
    Box(owner, text.c_str(), MB_ICONHAND);
    // The box comes first, so the user reads why before being asked to sign in.
    if (moved.signInLost)
        SignInAgain(owner);
    return false;
}

void StorageAttach::SignInAgain(HWND owner)
{
    // Without a privilege object there is nothing to sign in to, so nothing is asked.
    if (m_console.Privileges() == nullptr)
        return;
    // Repeats while the user picks Retry on the nobody-signed-in box. Cancel leaves the console
    // with no one signed in.
    do {
        char lastUser[kTextBufferSize] = {};
        ReadLastUser(m_console, lastUser);
        const ui::ModalWindow signInWindow;
        if (SUCCEEDED(m_console.Privileges()->SignIn(lastUser, owner, kSignInAgainPrompt, nullptr)))
            return;
        m_console.Log("Sign-in after the failed move was cancelled");
    } while (Box(owner, kNobodySignedInText, MB_ICONEXCLAMATION | MB_RETRYCANCEL) == IDRETRY);
}
