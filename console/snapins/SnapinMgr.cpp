#include "console/snapins/SnapinMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include "console/app/ConsolePrivileges.h"
#include "outside/InvokeData.h"
#include "console/app/SEHGuard.h"
#include "console/app/UserPrompt.h"
#include "handles/ComPtr.h"
#include "handles/WinHandles.h"
#include "outside/IFileObjects.h"
#include "ui/ModalWindow.h"

namespace {

// Registry values longer than this (name or data) end the enumeration.
constexpr DWORD kRegistryBufferSize = 500;

// The main frame's title is read into this many bytes.
constexpr int kTitleBufferSize = 300;

std::string Format(const char* format, int number, const char* text)
{
    const int length = std::snprintf(nullptr, 0, format, number, text);
    if (length <= 0)
        return {};
    std::string result(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(result.data(), result.size(), format, number, text);
    result.resize(static_cast<std::size_t>(length));
    return result;
}

// The path registered under value index, ended inside path; false at the end of the
// values, and at the first whose name or data is longer than the registry buffer.
bool ReadRegisteredPath(HKEY key, DWORD index, char (&path)[kRegistryBufferSize + 1])
{
    char valueName[kRegistryBufferSize];
    DWORD valueNameSize = kRegistryBufferSize;
    // path holds one byte more than is offered, so that data stored without its NUL
    // is still ended where the read stopped.
    DWORD dataSize = kRegistryBufferSize;
    DWORD type = 0;
    if (RegEnumValueA(key, index, valueName, &valueNameSize, nullptr, &type, reinterpret_cast<BYTE*>(path),
                      &dataSize) != ERROR_SUCCESS)
        return false;
    path[std::min(dataSize, kRegistryBufferSize)] = '\0';
    return true;
}

// Counts the requests in progress, however the request ends.
class RequestDepth {
public:
    explicit RequestDepth(int& depth) : m_depth(depth) { ++m_depth; }
    ~RequestDepth() { --m_depth; }
    RequestDepth(const RequestDepth&) = delete;
    RequestDepth& operator=(const RequestDepth&) = delete;

private:
    int& m_depth;
};

} // namespace

CSnapinMgr::CSnapinMgr() : m_site(&m_defaultSite)
{
}

CSnapinMgr::~CSnapinMgr()
{
    // A host that goes without UnloadAll leaves the DLLs loaded: a band or a thread of
    // a snap-in may still run their code.
    for (const auto& record : m_records)
        record->module.release();
}

void CSnapinMgr::SetSite(SnapinHostSite* site)
{
    m_site = site ? site : &m_defaultSite;
}

bool CSnapinMgr::LoadSnapins()
{
    m_version65 = 0;

    char keyName[MAX_PATH];
    std::snprintf(keyName, sizeof keyName, kSnapinKeyFormat, kSnapinKeyOwner);
    handles::RegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, key.receive()) != ERROR_SUCCESS)
        return false;

    bool firstInTitle = true;
    char path[kRegistryBufferSize + 1];
    for (DWORD index = 0; ReadRegisteredPath(key.get(), index, path); ++index) {
        Site().DebugOutput(("Trying to load " + std::string(path) + "\n").c_str());
        std::unique_ptr<SnapinRecord> record = Bind(path);
        if (record && Admit(std::move(record), path, firstInTitle) == LoadStep::Stop)
            break;
    }
    return true;
}

std::unique_ptr<SnapinRecord> CSnapinMgr::Bind(const char* path)
{
    handles::Module module(LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module) {
        TellLoadFailure(kSnapinLoadErrorFormat, static_cast<int>(GetLastError()), path);
        return nullptr;
    }
    FARPROC callback = GetProcAddress(module.get(), kSnapinCallbackName);
    if (!callback) {
        TellLoadFailure(kSnapinBindErrorFormat, static_cast<int>(GetLastError()), path);
        return nullptr;
    }
    // From here the record is the snap-in's cookie and the host frees its module when
    // it unloads the snap-in.
    auto record = std::make_unique<SnapinRecord>();
    lstrcpynA(record->path, path, sizeof record->path);
    record->module = std::move(module);
    record->callback = reinterpret_cast<KRCDMCALLBACK>(reinterpret_cast<void*>(callback));
    return record;
}

void CSnapinMgr::TellLoadFailure(const char* format, int error, const char* path)
{
    Prompt().Tell(nullptr, Format(format, error, path).c_str(), kSnapinErrorCaption, MB_OK);
}

CSnapinMgr::LoadStep CSnapinMgr::Admit(std::unique_ptr<SnapinRecord> record, const char* path, bool& firstInTitle)
{
    SnapinRecord* listed = record.get();
    m_records.push_back(std::move(record));

    // Each request may end in an unload of every snap-in (the console closed during
    // it); the record is then gone and loading stops.
    const UINT_PTR declined = SendToSnapin(listed, SNAPIN_QUERY_DECLINE, 0);
    if (!IsListed(listed))
        return LoadStep::Stop;
    if (declined != 0) {
        SendToSnapin(listed, SNAPIN_UNLOAD, 0);
        if (!IsListed(listed))
            return LoadStep::Stop;
        Forget(listed);
        return LoadStep::Next;
    }

    std::string name = AskLoadName(listed);
    if (!IsListed(listed))
        return LoadStep::Stop;
    listed->name = std::move(name);

    AppendToTitle(listed->name, firstInTitle);
    firstInTitle = false;
    NoteVersion(listed);

    Site().DebugOutput(("Loaded " + std::string(path) + "\n").c_str());
    return LoadStep::Next;
}

std::string CSnapinMgr::AskLoadName(SnapinRecord* record)
{
    char name[kSnapinLoadNameSize] = {};
    if (SendToSnapin(record, SNAPIN_GET_NAME, reinterpret_cast<UINT_PTR>(name)) == 0)
        lstrcpynA(name, kSnapinUnknownName, sizeof name);
    // Whatever the snap-in wrote, the name ends inside the buffer.
    name[sizeof name - 1] = '\0';
    return name;
}

void CSnapinMgr::NoteVersion(SnapinRecord* record)
{
    SnapinVersion version = {};
    if (SendToSnapin(record, SNAPIN_GET_VERSION, reinterpret_cast<UINT_PTR>(&version)) != 0 &&
        std::memcmp(version.version, kSnapinVersion65, sizeof kSnapinVersion65) == 0)
        m_version65 = 1;
}

void CSnapinMgr::AppendToTitle(const std::string& name, bool first)
{
    HWND frame = Site().MainFrame();
    if (!frame)
        return;
    char buffer[kTitleBufferSize] = {};
    GetWindowTextA(frame, buffer, kTitleBufferSize);
    std::string title = buffer;
    title += first ? " - " : ",  ";
    title += name;
    // The title never grows past what the next read can take.
    if (title.size() > static_cast<std::size_t>(kTitleBufferSize - 1))
        title.resize(kTitleBufferSize - 1);
    SetWindowTextA(frame, title.c_str());
}

void CSnapinMgr::InitializeSnapins()
{
    for (SnapinPosition i = 0; i < m_records.size(); ++i) {
        SnapinRecord* record = m_records[i].get();
        SendToSnapin(record, SNAPIN_SET_FILE_OBJECTS, reinterpret_cast<UINT_PTR>(Site().FileObjects()));

        if (!IsListed(record))
            continue;
        HWND band = Site().SideBarWindow();
        if (SendToSnapin(record, SNAPIN_CREATE_BAND, reinterpret_cast<UINT_PTR>(&band)) != 0 && IsListed(record))
            Site().AddSideBarBand(record->name.c_str(), band, record);

        if (SendToSnapin(record, SNAPIN_SET_HELPER, reinterpret_cast<UINT_PTR>(Site().Helper())) == 0 &&
            IsListed(record))
            SendToSnapin(record, SNAPIN_SET_COOKIE, record->cookie);

        SendToSnapin(record, SNAPIN_SET_PRIVILEGE_OBJECT, reinterpret_cast<UINT_PTR>(Site().PrivilegeObject()));

        const std::string group = Site().CurrentGroup();
        SendToSnapin(record, SNAPIN_SET_GROUP, reinterpret_cast<UINT_PTR>(group.c_str()));
    }
}

UINT_PTR CSnapinMgr::SendToSnapin(SnapinRecord* record, UINT code, UINT_PTR param)
{
    if (m_unloadPending || !IsListed(record))
        return 0;
    return Call(record, code, param);
}

UINT_PTR CSnapinMgr::Call(SnapinRecord* record, UINT code, UINT_PTR param)
{
    UINT_PTR answer = 0;
    {
        // The failure box belongs to the request: a close asked for while it is up
        // (the user, a log-off) waits for it like one asked for during the call.
        RequestDepth depth(m_requestDepth);
        // The request may show the snap-in's own windows, which the console cannot
        // count: while it runs, the console's windows take it for a modal window.
        const ui::ModalWindow snapinWindows;
        std::string failure;
        bool failed = false;
        try {
            const KRCDMCALLBACK callback = record->callback;
            // A processor fault inside the snap-in leaves the guard as CSEHException
            // and is taken like any standard exception the snap-in throws.
            answer = GuardedCall([callback, code, param] { return callback(code, param); });
        } catch (const std::exception& error) {
            // Only the text is kept: the exception object may be of a type whose code
            // lives in the snap-in's DLL, so it goes now, while that DLL is loaded.
            failed = true;
            try {
                failure = error.what();
            } catch (const std::bad_alloc&) {
                failure.clear();
            }
        }
        // Anything else passes to the caller with every snap-in still loaded: an
        // unload asked for meanwhile stays pending, since that exception may refer
        // into the DLL that threw it.
        if (failed) {
            Prompt().Tell(nullptr, failure.c_str(), kSnapinExceptionCaption, MB_OK | MB_ICONEXCLAMATION);
            answer = 0;
        }
    }
    RunPendingUnload();
    return answer;
}

void CSnapinMgr::RunPendingUnload()
{
    if (m_requestDepth == 0 && m_unloadPending && !m_unloading)
        UnloadNow();
}

bool CSnapinMgr::IsListed(const SnapinRecord* record) const
{
    return record &&
        std::any_of(m_records.begin(), m_records.end(),
                    [record](const std::unique_ptr<SnapinRecord>& listed) { return listed.get() == record; });
}

void CSnapinMgr::Forget(SnapinRecord* record)
{
    std::erase_if(m_records, [record](const std::unique_ptr<SnapinRecord>& listed) { return listed.get() == record; });
}

SnapinRecord* CSnapinMgr::GetFirst(SnapinPosition& position) const
{
    position = 0;
    return GetNext(position);
}

SnapinRecord* CSnapinMgr::GetNext(SnapinPosition& position) const
{
    if (position >= m_records.size())
        return nullptr;
    return m_records[position++].get();
}

bool CSnapinMgr::GetName(SnapinRecord* record, std::string& text)
{
    char buffer[kSnapinTextSize] = {};
    SendToSnapin(record, SNAPIN_GET_NAME, reinterpret_cast<UINT_PTR>(buffer));
    buffer[sizeof buffer - 1] = '\0';
    text = buffer;
    return !text.empty();
}

bool CSnapinMgr::GetVersion(SnapinRecord* record, SnapinVersion* version)
{
    return SendToSnapin(record, SNAPIN_GET_VERSION, reinterpret_cast<UINT_PTR>(version)) != 0;
}

bool CSnapinMgr::GetFileSpecs(SnapinRecord* record, std::vector<std::string>& list)
{
    char buffer[kFileSpecListSize] = {};
    if (SendToSnapin(record, SNAPIN_GET_FILE_SPECS, reinterpret_cast<UINT_PTR>(buffer)) == 0)
        return false;
    ReadFileSpecList(buffer, sizeof buffer, list);
    return true;
}

void ReadFileSpecList(char* buffer, std::size_t size, std::vector<std::string>& list)
{
    if (!buffer || size == 0)
        return;
    buffer[size - 1] = '\0';
    const char* const end = buffer + size;
    // The bound first: the last name may end on the buffer's last byte.
    for (const char* name = buffer; name < end && *name; name += std::strlen(name) + 1)
        list.emplace_back(name);
}

bool CSnapinMgr::GetFileGroup(SnapinRecord* record, SnapinFileGroup* group)
{
    if (!group)
        return false;
    group->folder = nullptr;
    group->files = nullptr;
    return SendToSnapin(record, SNAPIN_GET_FILE_GROUP, reinterpret_cast<UINT_PTR>(group)) != 0;
}

bool CSnapinMgr::FreeFileGroup(SnapinRecord* record, SnapinFileGroup* group)
{
    return SendToSnapin(record, SNAPIN_FREE_FILE_GROUP, reinterpret_cast<UINT_PTR>(group)) != 0;
}

namespace {

bool AskText(CSnapinMgr& host, SnapinRecord* record, UINT code, std::string& text)
{
    text.clear();
    if (!record)
        return false;
    char buffer[kSnapinTextSize] = {};
    host.SendToSnapin(record, code, reinterpret_cast<UINT_PTR>(buffer));
    buffer[sizeof buffer - 1] = '\0';
    text = buffer;
    return !text.empty();
}

} // namespace

bool CSnapinMgr::GetHelpItem1Text(SnapinRecord* record, std::string& text)
{
    return AskText(*this, record, SNAPIN_GET_HELP_ITEM1, text);
}

bool CSnapinMgr::GetHelpItem2Text(SnapinRecord* record, std::string& text)
{
    return AskText(*this, record, SNAPIN_GET_HELP_ITEM2, text);
}

bool CSnapinMgr::InvokeHelpItem1(SnapinRecord* record)
{
    return record && SendToSnapin(record, SNAPIN_INVOKE_HELP_ITEM1, 0) != 0;
}

bool CSnapinMgr::InvokeHelpItem2(SnapinRecord* record)
{
    return record && SendToSnapin(record, SNAPIN_INVOKE_HELP_ITEM2, 0) != 0;
}

CSnapinMgr::BroadcastAnswers CSnapinMgr::Broadcast(UINT code, UINT_PTR param)
{
    BroadcastAnswers answers;
    for (SnapinPosition i = 0; i < m_records.size(); ++i)
        if (SendToSnapin(m_records[i].get(), code, param) == 0)
            ++answers.zero;
        else
            ++answers.nonZero;
    return answers;
}

bool CSnapinMgr::CanChangeGroup()
{
    return Broadcast(SNAPIN_QUERY_GROUP_CHANGE, 0).nonZero == 0;
}

bool CSnapinMgr::IsModified()
{
    return Broadcast(SNAPIN_QUERY_MODIFIED, 0).nonZero != 0;
}

bool CSnapinMgr::SetGroup(const char* group)
{
    const std::string name = group ? group : "";
    return Broadcast(SNAPIN_SET_GROUP, reinterpret_cast<UINT_PTR>(name.c_str())).zero == 0;
}

bool CSnapinMgr::SaveAll()
{
    if (!HasPrivilege(Site().PrivilegeObject(), kPrivModifySecuritySettings, PrivilegeModify)) {
        Prompt().Tell(Site().MainFrame(), kAccessDeniedText, kPrivilegeCaption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const bool saved = Broadcast(SNAPIN_SAVE, 0).zero == 0;
    NotifyRuntimeService();
    return saved;
}

bool CSnapinMgr::CanClose()
{
    for (SnapinPosition i = 0; i < m_records.size(); ++i)
        if (SendToSnapin(m_records[i].get(), SNAPIN_QUERY_CLOSE, 0) != 0)
            return false;
    return true;
}

bool CSnapinMgr::SetFileObjects()
{
    return Broadcast(SNAPIN_SET_FILE_OBJECTS, reinterpret_cast<UINT_PTR>(Site().FileObjects())).zero == 0;
}

void CSnapinMgr::NotifySecurityChanged(bool enabled)
{
    Broadcast(SNAPIN_SECURITY_CHANGED, enabled ? 1 : 0);
    NotifyRuntimeService();
}

void CSnapinMgr::NotifyRuntimeService()
{
    handles::ComPtr<IFileObjects> service;
    if (FAILED(Site().CreateFileObjects(service.receive())) || !service)
        return;
    if (FAILED(service->Initialize(kLocalRuntimeServiceLocation, sizeof kLocalRuntimeServiceLocation - 1)))
        return;
    try {
        CInvokeData message(INVOKE_SETTINGS_CHANGED);
        const uint32_t size = message.GetSize(INVOKE_PART_REQUEST);
        std::vector<uint8_t> request(size);
        if (FAILED(message.Serialize(request.data(), size, INVOKE_PART_REQUEST)))
            return;
        BYTE* reply = nullptr;
        DWORD replySize = 0;
        if (SUCCEEDED(service->Invoke(request.data(), size, &reply, &replySize)) && reply)
            service->FreeReply(reply);
    } catch (const std::bad_alloc&) {
        // The notice is a courtesy to the service; nothing depends on it.
    }
}

void CSnapinMgr::UnloadAll()
{
    if (m_unloading)
        return;
    if (m_requestDepth > 0) {
        m_unloadPending = true;
        return;
    }
    UnloadNow();
}

void CSnapinMgr::UnloadNow()
{
    m_unloading = true;
    m_unloadPending = false;
    while (!m_records.empty()) {
        SnapinRecord* record = m_records.front().get();
        try {
            Call(record, SNAPIN_UNLOAD, 0);
        } catch (...) {
            // A snap-in that throws something else on its way out still goes.
        }
        Forget(record);
    }
    m_unloading = false;
}

DWORD CSnapinMgr::GetCookieOfModule(HMODULE module) const
{
    SnapinPosition position;
    for (SnapinRecord* record = GetFirst(position); record; record = GetNext(position))
        if (record->module.get() == module)
            return record->cookie;
    return 0;
}
