#include "suite/fileobjects/FileObjects.h"

#include <objbase.h>

#include <atomic>
#include <cstring>

#include "handles/WinHandles.h"
#include "outside/FileObjectsClsid.h"
#include "suite/common/InprocServer.h"
#include "suite/fileobjects/Answers.h"
#include "suite/fileobjects/ComputerListAdapter.h"
#include "suite/fileobjects/FolderStorage.h"
#include "suite/fileobjects/GroupManager.h"
#include "suite/fileobjects/InvokeClient.h"
#include "suite/fileobjects/ServerModule.h"
#include "suite/fileobjects/StandInSettings.h"

namespace fileobjects {
namespace {

constexpr char kProbePrefix[] = "~fileobjects-probe-";

// Each test writes a probe of its own: every console on a location tests it at the
// same moment when the network status changes, and one fixed name, opened without
// sharing, failed all but the first of them.
std::atomic<unsigned> g_probeCounter{0};

// Compares only the first strlen(prefix) characters, case-insensitively under the invariant
// locale, so a prefix in any case matches, and text shorter than the prefix never does.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return text.size() >= n &&
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text.c_str(), static_cast<int>(n), prefix,
                       static_cast<int>(n)) == CSTR_EQUAL;
}

// Accepts a drive root form such as "C:\data" or "C:/data", or a UNC form such as "\\srv\share";
// "data\", "C:data" and a name that opens with three backslashes are refused.
bool IsAbsoluteFolder(const std::string& folder)
{
    const bool drive = folder.size() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':' &&
        (folder[2] == '\\' || folder[2] == '/');
    const bool unc = folder.size() >= 3 && folder[0] == '\\' && folder[1] == '\\' && folder[2] != '\\';
    return drive || unc;
}

// An empty folder stays empty, so it still means "no folder" to callers.
std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder.push_back('\\');
    return folder;
}

// The folder a local storage uses when no folder is stored: the stand-in's own
// setting, else the suite's installation folder with "settings\".
std::string DefaultLocalFolder()
{
    if (auto folder = StandInSettings::ReadText(kValueDefaultFolder); folder && !folder->empty())
        return WithSeparator(*folder);
    handles::RegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrane\\VTRN", 0, KEY_READ, key.receive()) != ERROR_SUCCESS)
        return "";
    char path[MAX_PATH] = {};
    // One byte is held back, and the buffer starts zeroed, so the text stays terminated even when
    // the stored value has no terminator of its own.
    DWORD size = sizeof path - 1;
    DWORD type = 0;
    const LONG rc = RegQueryValueExA(key.get(), "Path", nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || !path[0])
        return "";
    return WithSeparator(path) + "settings\\";
}

} // namespace

// Folder is set for a folder location, and for a server only when the settings map its host to a
// folder; the three objects are created on first request and owned here.
struct FileObjects::Binding {
    enum class Kind { Folder, Server };
    Kind kind = Kind::Folder;
    std::string folder; // with '\'; empty for a server that maps to none
    std::string host;
    unsigned short port = kRuntimeServicePort;
    bool explicitPort = false;
    std::unique_ptr<FolderStorage> storage;
    std::unique_ptr<GroupManager> groups;
    std::unique_ptr<ComputerListAdapter> computers;
};

FileObjects::FileObjects()
{
    ObjectCreated();
}

FileObjects::~FileObjects()
{
    // The current and the retired bindings, with every object they handed out, are destroyed
    // before ObjectDestroyed is called.
    binding_.reset();
    retired_.clear();
    ObjectDestroyed();
}

HRESULT FileObjects::QueryInterface(REFIID iid, void** object)
{
    // IFileWriteAbort is served by the embedded writeAbort_ member, and the reference taken is
    // this object's own.
    if (object && IsEqualIID(iid, IID_IFileWriteAbort)) {
        *object = static_cast<IFileWriteAbort*>(&writeAbort_);
        AddRef();
        return S_OK;
    }
    return inproc::QueryOne<IFileObjects>(this, IID_IFileObjects, iid, object);
}

HRESULT FileObjects::WriteAbort::QueryInterface(REFIID iid, void** object)
{
    return owner_.QueryInterface(iid, object);
}

ULONG FileObjects::WriteAbort::AddRef()
{
    return owner_.AddRef();
}

ULONG FileObjects::WriteAbort::Release()
{
    return owner_.Release();
}

HRESULT FileObjects::WriteAbort::AbortWrite(IFileStorage* storage, HANDLE handle)
{
    // Only storages of this object, the old bindings' too: callers may still hold them.
    auto owns = [storage](const std::unique_ptr<Binding>& binding) {
        return binding && binding->storage && binding->storage.get() == storage;
    };
    // The current binding is checked first, then every retired one; a storage that none of them
    // owns gets E_INVALIDARG.
    if (owns(owner_.binding_))
        return owner_.binding_->storage->AbortWrite(handle);
    for (const auto& retired : owner_.retired_)
        if (owns(retired))
            return retired->storage->AbortWrite(handle);
    return E_INVALIDARG;
}

ULONG FileObjects::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG FileObjects::Release()
{
    const LONG left = InterlockedDecrement(&references_);
    // Returns the local count rather than reading the member, because this object may already be
    // deleted.
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT FileObjects::Reserved4()
{
    return E_NOTIMPL;
}
HRESULT FileObjects::Reserved8()
{
    return E_NOTIMPL;
}
HRESULT FileObjects::Reserved9()
{
    return E_NOTIMPL;
}

HRESULT FileObjects::Initialize(const char* location, DWORD length)
{
    // A zero length with a location means a read of up to MAX_PATH * 4 characters; an empty or
    // null location falls back to the stored storage type and location.
    if (!location && length)
        return E_POINTER;
    std::string text = location ? std::string(location, strnlen(location, length ? length : MAX_PATH * 4))
                                : std::string();
    if (text.empty()) {
        const DWORD type = StandInSettings::ReadNumber(kValueStorageType).value_or(kStorageLocalFolder);
        const std::string stored = StandInSettings::ReadText(kValueLocation).value_or("");
        // A server type with no stored name fails, while a local type with no stored folder uses
        // the default folder and fails only when that is empty too.
        if (type == kStorageServer) {
            if (stored.empty())
                return HRESULT_FROM_WIN32(ERROR_BAD_NETPATH);
            text = kServerLocationPrefix + stored;
        } else {
            const std::string folder = stored.empty() ? DefaultLocalFolder() : stored;
            if (folder.empty())
                return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
            text = kFolderLocationPrefix + folder;
        }
    }
    return Bind(text);
}

// Every check runs on a new binding, so a location that fails to parse leaves the current binding
// and its objects untouched.
HRESULT FileObjects::Bind(const std::string& location)
{
    auto binding = std::make_unique<Binding>();
    if (StartsWithNoCase(location, kFolderLocationPrefix)) {
        const std::string folder = location.substr(std::strlen(kFolderLocationPrefix));
        if (!IsAbsoluteFolder(folder))
            return E_INVALIDARG;
        binding->kind = Binding::Kind::Folder;
        binding->folder = WithSeparator(folder);
    } else if (StartsWithNoCase(location, kServerLocationPrefix)) {
        std::string host = location.substr(std::strlen(kServerLocationPrefix));
        // The last colon splits off the port: "WINSERVER:db1:8080" gives host "db1" and port 8080,
        // while "db1:", "db1:0", "db1:70000" and "db1:8x" are refused.
        const auto colon = host.rfind(':');
        if (colon != std::string::npos) {
            const std::string digits = host.substr(colon + 1);
            char* end = nullptr;
            const unsigned long port = std::strtoul(digits.c_str(), &end, 10);
            if (digits.empty() || *end || port == 0 || port > 65535)
                return E_INVALIDARG;
            binding->port = static_cast<unsigned short>(port);
            binding->explicitPort = true;
            host.resize(colon);
        }
        if (host.empty())
            return E_INVALIDARG;
        // Control characters (below 32) in the host are refused.
        for (unsigned char c : host)
            if (c < 32)
                return E_INVALIDARG;
        binding->kind = Binding::Kind::Server;
        binding->host = host;
        // A host with no mapped folder keeps folder empty, so the storage, group and computer
        // requests answer ERROR_BAD_NETPATH, and only Invoke and the port probe serve it.
        if (auto folder = StandInSettings::ServerFolder(host))
            binding->folder = WithSeparator(*folder);
    } else {
        return E_INVALIDARG;
    }
    // The old binding is retired, not destroyed, because callers may still hold its objects.
    if (binding_)
        retired_.push_back(std::move(binding_));
    binding_ = std::move(binding);
    return S_OK;
}

HRESULT FileObjects::GetFileStorage(IFileStorage** storage)
{
    if (!storage)
        return E_POINTER;
    *storage = nullptr;
    if (!binding_)
        return E_UNEXPECTED;
    if (binding_->folder.empty())
        return HRESULT_FROM_WIN32(ERROR_BAD_NETPATH);
    // Created on first request and then reused; the pointer is handed out as is, with no AddRef
    // here.
    if (!binding_->storage)
        binding_->storage = std::make_unique<FolderStorage>(binding_->folder);
    *storage = binding_->storage.get();
    return S_OK;
}

HRESULT FileObjects::GetGroupManager(IGroupManager** manager)
{
    if (!manager)
        return E_POINTER;
    *manager = nullptr;
    if (!binding_)
        return E_UNEXPECTED;
    if (binding_->folder.empty())
        return HRESULT_FROM_WIN32(ERROR_BAD_NETPATH);
    if (!binding_->groups)
        binding_->groups = std::make_unique<GroupManager>(this, binding_->folder);
    *manager = binding_->groups.get();
    return S_OK;
}

HRESULT FileObjects::GetComputerList(IComputerList** list)
{
    if (!list)
        return E_POINTER;
    *list = nullptr;
    if (!binding_)
        return E_UNEXPECTED;
    if (binding_->folder.empty())
        return HRESULT_FROM_WIN32(ERROR_BAD_NETPATH);
    if (!binding_->computers) {
        // On failure computers stays empty, so the next request tries Create again.
        HRESULT hr = ComputerListAdapter::Create(binding_->folder, binding_->computers);
        if (FAILED(hr))
            return hr;
    }
    *list = binding_->computers.get();
    return S_OK;
}

HRESULT FileObjects::Invoke(const BYTE* request, DWORD requestSize, BYTE** reply, DWORD* replySize)
{
    if (!reply || !replySize)
        return E_POINTER;
    *reply = nullptr;
    *replySize = 0;
    if (!request && requestSize)
        return E_POINTER;
    if (!binding_)
        return E_UNEXPECTED;
    // Only a server binding carries messages; a folder binding answers ERROR_NOT_SUPPORTED.
    if (binding_->kind != Binding::Kind::Server)
        return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);

    InvokeTimeouts timeouts;
    // Stored timeouts override the InvokeTimeouts defaults one by one.
    timeouts.connectMs = StandInSettings::ReadNumber(kValueConnectTimeoutMs).value_or(timeouts.connectMs);
    timeouts.replyMs = StandInSettings::ReadNumber(kValueReplyTimeoutMs).value_or(timeouts.replyMs);
    std::vector<BYTE> answer;
    HRESULT hr = SendCommandMessage(binding_->host, binding_->port, request, requestSize, answer, timeouts);
    if (FAILED(hr))
        return hr;
    // At least one byte, so that an empty reply still hands out a buffer to free.
    auto* copy = static_cast<BYTE*>(CoTaskMemAlloc(answer.empty() ? 1 : answer.size()));
    if (!copy)
        return E_OUTOFMEMORY;
    if (!answer.empty())
        std::memcpy(copy, answer.data(), answer.size());
    *reply = copy;
    *replySize = static_cast<DWORD>(answer.size());
    return S_OK;
}

HRESULT FileObjects::FreeReply(BYTE* reply)
{
    if (!reply)
        return E_POINTER;
    CoTaskMemFree(reply);
    return S_OK;
}

HRESULT FileObjects::TestFolder(const std::string& folder) const
{
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return HRESULT_FROM_WIN32(GetLastError());
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return HRESULT_FROM_WIN32(ERROR_DIRECTORY);
    // Writable means a file can be made and removed again.
    const std::string probe = folder + kProbePrefix + std::to_string(GetCurrentProcessId()) + "-" +
        std::to_string(++g_probeCounter) + ".tmp";
    DWORD written = 0;
    BOOL ok = FALSE;
    DWORD error = ERROR_SUCCESS;
    {
        // No sharing, and delete-on-close, so the probe goes away when the handle closes at the
        // end of this block.
        const handles::FileHandle file(CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (!file)
            return HRESULT_FROM_WIN32(GetLastError());
        ok = WriteFile(file.get(), "probe", 5, &written, nullptr);
        // The error is taken while the handle is still open, before closing it can change the last
        // error.
        error = GetLastError();
    }
    DeleteFileA(probe.c_str());
    // Success needs all five bytes written; a failure with no error code is reported as
    // ERROR_WRITE_FAULT.
    return ok && written == 5 ? S_OK : HRESULT_FROM_WIN32(error ? error : ERROR_WRITE_FAULT);
}

HRESULT FileObjects::TestConnection(BOOL full)
{
    // Forced failures from the settings come first; the full-test one is consumed only when the
    // plain one did not already fail this call.
    if (StandInSettings::ConsumeForcedFailure(kValueFailConnectionTests) ||
        (full && StandInSettings::ConsumeForcedFailure(kValueFailFullConnectionTests)))
        return HRESULT_FROM_WIN32(ERROR_NETWORK_UNREACHABLE);
    if (!binding_)
        return E_UNEXPECTED;
    // A known folder is tested even for a server binding; the service port is probed only for a
    // server that named its port explicitly.
    if (!binding_->folder.empty())
        return TestFolder(binding_->folder);
    if (binding_->kind == Binding::Kind::Server && binding_->explicitPort) {
        const DWORD timeout = StandInSettings::ReadNumber(kValueConnectTimeoutMs).value_or(kDefaultConnectTimeoutMs);
        return ProbeRuntimeService(binding_->host, binding_->port, timeout);
    }
    return HRESULT_FROM_WIN32(ERROR_BAD_NETPATH);
}

HRESULT FileObjects::GetWindowsUserName(char* buffer, DWORD size)
{
    if (!buffer)
        return E_POINTER;
    char name[257] = {};
    DWORD length = sizeof name;
    if (!GetUserNameA(name, &length))
        return HRESULT_FROM_WIN32(GetLastError());
    return CopyOut(name, buffer, size);
}

HRESULT FileObjects::GetStorageType(DWORD* type)
{
    if (!type)
        return E_POINTER;
    *type = StandInSettings::ReadNumber(kValueStorageType).value_or(kStorageLocalFolder);
    return S_OK;
}

HRESULT FileObjects::SetStorageType(DWORD type)
{
    if (type != kStorageLocalFolder && type != kStorageServer)
        return E_INVALIDARG;
    return StandInSettings::WriteNumber(kValueStorageType, type);
}

HRESULT FileObjects::GetLocation(char* buffer, DWORD size)
{
    return CopyOut(StandInSettings::ReadText(kValueLocation).value_or(""), buffer, size);
}

HRESULT FileObjects::SetLocation(const char* location)
{
    if (!location)
        return E_POINTER;
    // The limit counts characters before the terminator, so the longest location accepted is
    // MAX_PATH - 1 characters.
    if (std::strlen(location) >= MAX_PATH)
        return E_INVALIDARG;
    return StandInSettings::WriteText(kValueLocation, location);
}

HRESULT FileObjects::GetReplicationEnabled(BOOL* enabled)
{
    if (!enabled)
        return E_POINTER;
    *enabled = StandInSettings::ReadNumber(kValueReplicationEnabled).value_or(0) ? TRUE : FALSE;
    return S_OK;
}

HRESULT FileObjects::SetReplicationEnabled(BOOL enabled)
{
    return StandInSettings::WriteNumber(kValueReplicationEnabled, enabled ? 1 : 0);
}

HRESULT FileObjects::GetReplicationFolder(char* buffer, DWORD size)
{
    return CopyOut(StandInSettings::ReadText(kValueReplicationFolder).value_or(""), buffer, size);
}

HRESULT FileObjects::GetUpdateIntervalMs(DWORD* interval)
{
    if (!interval)
        return E_POINTER;
    *interval = StandInSettings::ReadNumber(kValueUpdateInterval).value_or(0);
    return S_OK;
}

HRESULT FileObjects::SetUpdateIntervalMs(DWORD interval)
{
    return StandInSettings::WriteNumber(kValueUpdateInterval, interval);
}

HRESULT FileObjects::SetSecurityEnabled(BOOL enabled)
{
    return StandInSettings::WriteNumber(kValueSecurityEnabled, enabled ? 1 : 0);
}

HRESULT FileObjects::GetSecurityEnabled(bool* enabled)
{
    if (!enabled)
        return E_POINTER;
    *enabled = StandInSettings::ReadNumber(kValueSecurityEnabled).value_or(1) != 0;
    return S_OK;
}

} // namespace fileobjects
