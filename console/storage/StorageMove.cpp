/*
 * Runs a move in two phases. CheckUserThere first binds a separate file-objects server to the new
 * location and has a fresh privilege object load its data and take the user. Only when that
 * succeeds does Run read the console's current type and location and switch the console's own
 * objects over. Step records the failing step and its code in m_result, and Restore undoes the
 * switch, reloading the old data only where the new data had loaded.
 */
#include "console/storage/StorageMove.h"

#include "console/app/AppSeams.h"
#include "handles/ComPtr.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"

namespace {

constexpr LONG kLoadMayBeMissing = 1;
constexpr LONG kSignedInUserFlags = 1;
constexpr DWORD kLocationBufferSize = 260;

// Serves one Run. m_touched and m_privilegeDataReplaced record how far the move got, which decides
// what Restore must undo and what a failing Step reports as restored.
class StorageMove {
public:
    StorageMove(IFileObjects* files, IPrivilegeObject* privileges) : m_files(files), m_privileges(privileges) {}

    StorageMoveResult Run(DWORD type, const std::string& location, const SignedInUser& user)
    {
        // A failure here returns with restored true, because m_touched is still false and nothing
        // of the console has changed.
        if (!CheckUserThere(type, location, user))
            return m_result;

        // The whole buffer: the server stores locations of up to 259 characters, and
        // one it cannot hand back would keep the console on it for good.
        char oldLocation[kLocationBufferSize] = {};
        // Both reads happen before any change, so a failure in either is reported as ReadCurrent
        // with the console untouched.
        if (!Step(StorageMoveStep::ReadCurrent, m_files->GetStorageType(&m_oldType)) ||
            !Step(StorageMoveStep::ReadCurrent, m_files->GetLocation(oldLocation, sizeof oldLocation)))
            return m_result;
        // The last byte is forced to a terminator, so a location that fills the buffer still
        // yields a bounded string.
        oldLocation[sizeof oldLocation - 1] = '\0';
        m_oldLocation = oldLocation;
        // From here on a failing Step reports restored false until Restore decides otherwise.
        m_touched = true;

        IFileStorage* storage = nullptr;
        // Order matters: type and location are stored before Initialize(nullptr, 0) rebinds to
        // them, and the file storage is fetched only after the rebind, so the load reads the new
        // location's file.
        if (!Step(StorageMoveStep::StorageType, m_files->SetStorageType(type)) ||
            !Step(StorageMoveStep::Location, m_files->SetLocation(location.c_str())) ||
            !Step(StorageMoveStep::Rebind, m_files->Initialize(nullptr, 0)) ||
            !Step(StorageMoveStep::FileStorage, StorageOf(&storage)) ||
            !Step(StorageMoveStep::PrivilegeData, m_privileges->Load(storage, kPrivilegeDataFile, kLoadMayBeMissing)))
            return Restore();
        // Set only after the load succeeded, so Restore reloads the old data only when the
        // console's privilege object actually took the new one.
        m_privilegeDataReplaced = true;
        if (!Step(StorageMoveStep::SignedInUser,
                  m_privileges->SetSignedInUser(user.userName, user.password, kSignedInUserFlags)))
            return Restore();
        return m_result;
    }

private:
    // The hand-over tried first on objects of the move's own: when the new data
    // refuses the user, the console's objects have not been touched yet.
    bool CheckUserThere(DWORD type, const std::string& location, const SignedInUser& user)
    {
        // For a local folder "C:\Cfg", the fresh server is bound with the folder prefix followed
        // by "C:\Cfg".
        const std::string bound = BoundLocationText(type, location);
        handles::ComPtr<IFileObjects> files;
        HRESULT hr = CreateFileObjectsServer(files.receive());
        // A success without an object counts as E_POINTER, so files is never dereferenced while
        // null.
        if (SUCCEEDED(hr) && !files)
            hr = E_POINTER;
        if (!Step(StorageMoveStep::UserCheck, hr) ||
            !Step(StorageMoveStep::UserCheck, files->Initialize(bound.c_str(), static_cast<DWORD>(bound.size()))))
            return false;
        handles::ComPtr<IPrivilegeObject> privileges;
        // The privilege object may be handed out even when its load failed; the ComPtr releases it
        // either way.
        if (!Step(StorageMoveStep::PrivilegeData, OpenPasswordFile(files.get(), privileges.receive())))
            return false;
        return Step(StorageMoveStep::SignedInUser,
                    privileges->SetSignedInUser(user.userName, user.password, kSignedInUserFlags));
    }

    // Only the first failure reaches here, since every caller returns as soon as Step returns
    // false.
    bool Step(StorageMoveStep step, HRESULT hr)
    {
        if (SUCCEEDED(hr))
            return true;
        m_result.failedStep = step;
        m_result.error = hr;
        m_result.restored = !m_touched;
        return false;
    }

    HRESULT StorageOf(IFileStorage** storage)
    {
        const HRESULT hr = m_files->GetFileStorage(storage);
        // A success that yields no storage is turned into E_POINTER, so Load is never given null.
        return SUCCEEDED(hr) && *storage == nullptr ? E_POINTER : hr;
    }

    // Back to the old location. A failed load leaves the privilege object's data as
    // it was, so only data that did load is replaced by the old location's again.
    StorageMoveResult Restore()
    {
        // Short-circuits: once one call fails, the later ones are skipped and restored stays
        // false.
        bool restored = SUCCEEDED(m_files->SetStorageType(m_oldType)) &&
            SUCCEEDED(m_files->SetLocation(m_oldLocation.c_str())) && SUCCEEDED(m_files->Initialize(nullptr, 0));
        if (m_privilegeDataReplaced) {
            IFileStorage* storage = nullptr;
            restored = restored && SUCCEEDED(StorageOf(&storage)) &&
                SUCCEEDED(m_privileges->Load(storage, kPrivilegeDataFile, kLoadMayBeMissing));
            // Set even when the reload fails, because the console's own sign-in went with the old
            // data once the new data was loaded.
            m_result.signInLost = true;
        }
        // Replaces the !m_touched value that Step stored with the real outcome of the undo.
        m_result.restored = restored;
        return m_result;
    }

    IFileObjects* m_files;
    IPrivilegeObject* m_privileges;
    DWORD m_oldType = 0;
    std::string m_oldLocation;
    bool m_touched = false;
    bool m_privilegeDataReplaced = false;
    StorageMoveResult m_result;
};

} // namespace

std::string BoundLocationText(DWORD type, const std::string& location)
{
    // Any type other than kStorageLocalFolder gets the server prefix.
    return (type == kStorageLocalFolder ? kFolderLocationPrefix : kServerLocationPrefix) + location;
}

StorageMoveResult MoveToStorageLocation(IFileObjects* files, IPrivilegeObject* privileges, DWORD type,
                                        const std::string& location, const SignedInUser& user)
{
    // Null objects fail as ReadCurrent with E_POINTER, while restored keeps its default of true
    // because nothing was touched.
    if (files == nullptr || privileges == nullptr) {
        StorageMoveResult result;
        result.failedStep = StorageMoveStep::ReadCurrent;
        result.error = E_POINTER;
        return result;
    }
    return StorageMove(files, privileges).Run(type, location, user);
}

HRESULT OpenPasswordFile(IFileObjects* files, IPrivilegeObject** privileges)
{
    // A failed or empty creation becomes E_FAIL, and the creator's own code is not passed on.
    if (FAILED(CreatePrivilegeServer(privileges)) || *privileges == nullptr)
        return E_FAIL;
    IFileStorage* storage = nullptr;
    const HRESULT hr = files->GetFileStorage(&storage);
    if (FAILED(hr))
        return hr;
    if (storage == nullptr)
        return E_POINTER;
    return (*privileges)->Load(storage, kPrivilegeDataFile, kLoadMayBeMissing);
}
