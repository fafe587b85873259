// The snap-in host: finds the snap-ins in the machine registry, loads them, binds
// their export, hands each the console's objects and a side-bar band, and sends
// requests to one snap-in or to all of them. One instance lives for the whole run;
// every operation runs on the console's main thread.
//
// Snap-ins may call back into the console (IVOSHelper) during a request, and so
// reach the host again: every walk over the records keeps its own position, and an
// unload asked for during a request waits until the outermost request has returned
// (the DLL whose code is on the stack must not be freed under it).
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "handles/WinHandles.h"
#include "outside/RuntimeService.h"
#include "outside/SnapinCallback.h"
#include "console/snapins/SnapinHostSite.h"

// HKLM key of the snap-in registrations, filled with the console's name.
inline constexpr char kSnapinKeyFormat[] = "SOFTWARE\\Kestrane\\%s\\SnapIns";
inline constexpr char kSnapinKeyOwner[] = "VOS";

// Messages of the host.
inline constexpr char kSnapinLoadErrorFormat[] = "Error (%d) occurred while loading %s";
inline constexpr char kSnapinBindErrorFormat[] = "Error (%d) occurred while locating callback in %s";
inline constexpr char kSnapinErrorCaption[] = "Kestrane";
inline constexpr char kSnapinExceptionCaption[] = "Exception";
inline constexpr char kSnapinUnknownName[] = "Unknown";

// One loaded snap-in, known by its address (the side-bar band carries it as its
// data). Owned by the host from the moment it is listed until it is unloaded.
struct SnapinRecord {
    char path[MAX_PATH] = {}; // as the registry gives it, at most 259 characters
    handles::Module module;   // freed when the record goes
    KRCDMCALLBACK callback = nullptr;
    DWORD cookie = 0; // the console assigns no other value
    std::string name; // "Unknown" when the snap-in gave none at load
};

// Appends the names of a FileSpecList of size bytes to list, in order, up to the
// empty name. The buffer's last byte is made a NUL, so a list that fills it still
// ends inside it.
void ReadFileSpecList(char* buffer, std::size_t size, std::vector<std::string>& list);

// A caller's position in a walk over the records.
using SnapinPosition = std::size_t;

class CSnapinMgr {
public:
    CSnapinMgr();
    // Frees the records only; the snap-ins' DLLs are unloaded by UnloadAll.
    ~CSnapinMgr();
    CSnapinMgr(const CSnapinMgr&) = delete;
    CSnapinMgr& operator=(const CSnapinMgr&) = delete;

    // The console around the host; null restores the plain defaults (no objects, no
    // windows, real message boxes and servers). The site must outlive the host's use.
    void SetSite(SnapinHostSite* site);

    // Loads and binds every registered snap-in; false only when the registry key
    // cannot be opened.
    bool LoadSnapins();
    // File objects, side-bar band, helper (cookie), privilege object, current group,
    // to each snap-in in load order. What each snap-in answers changes nothing but its
    // band and its cookie.
    void InitializeSnapins();

    // One request to one listed record: the snap-in's answer; 0 for an unlisted
    // record, after an unload was asked for, or when the request threw a standard
    // exception or faulted (shown captioned "Exception"). Other exceptions pass.
    UINT_PTR SendToSnapin(SnapinRecord* record, UINT code, UINT_PTR param);
    bool IsListed(const SnapinRecord* record) const;

    // Walk in load order; the caller holds the position. Null at the end.
    SnapinRecord* GetFirst(SnapinPosition& position) const;
    SnapinRecord* GetNext(SnapinPosition& position) const;
    std::size_t Count() const { return m_records.size(); }

    // Requests to one record; an unlisted record calls no DLL.
    bool GetName(SnapinRecord* record, std::string& text);
    bool GetVersion(SnapinRecord* record, SnapinVersion* version);
    // Appends each name of the snap-in's FileSpecList to list, in order.
    bool GetFileSpecs(SnapinRecord* record, std::vector<std::string>& list);
    // folder and files are set to null before the request.
    bool GetFileGroup(SnapinRecord* record, SnapinFileGroup* group);
    bool FreeFileGroup(SnapinRecord* record, SnapinFileGroup* group);
    bool GetHelpItem1Text(SnapinRecord* record, std::string& text);
    bool GetHelpItem2Text(SnapinRecord* record, std::string& text);
    bool InvokeHelpItem1(SnapinRecord* record);
    bool InvokeHelpItem2(SnapinRecord* record);

    // Broadcasts: every listed record is asked in load order, also after one has
    // answered against the rule; CanClose alone stops at the first veto.
    bool CanChangeGroup();                    // true when every answer is 0
    bool IsModified();                        // true when any answer is non-zero
    bool SetGroup(const char* group);         // true when no answer is 0
    bool SaveAll();                           // privilege check, saves, notice
    bool CanClose();                          // false at the first non-zero answer
    bool SetFileObjects();                    // true when no answer is 0
    void NotifySecurityChanged(bool enabled); // then the runtime service's notice
    // Command 918 to the local runtime service: a courtesy that nothing waits for, so
    // a service that cannot be reached or fails is not told.
    void NotifyRuntimeService();

    // Code 3 to each record, the DLL freed, the record gone. Asked for during a
    // request, it happens as soon as the outermost request has returned, and no
    // further request is sent meanwhile.
    void UnloadAll();
    bool IsUnloadPending() const { return m_unloadPending; }
    // True while a snap-in's request is running (the main frame defers its close).
    bool IsInRequest() const { return m_requestDepth > 0; }

    bool HasVersion65Snapin() const { return m_version65 != 0; }

    // The cookie of the first record whose module is module (its own walk); 0 when
    // none. Serves IVOSHelper::GetSnapinCookie.
    DWORD GetCookieOfModule(HMODULE module) const;

private:
    // What loading goes on with after one snap-in.
    enum class LoadStep { Next, Stop };
    // The steps of loading one registered path, in order.
    std::unique_ptr<SnapinRecord> Bind(const char* path);
    void TellLoadFailure(const char* format, int error, const char* path);
    LoadStep Admit(std::unique_ptr<SnapinRecord> record, const char* path, bool& firstInTitle);
    std::string AskLoadName(SnapinRecord* record);
    void NoteVersion(SnapinRecord* record);

    // How the records answered one broadcast.
    struct BroadcastAnswers {
        int zero = 0;
        int nonZero = 0;
    };
    // Sends code and param to every record in load order, whatever the earlier
    // ones answered.
    BroadcastAnswers Broadcast(UINT code, UINT_PTR param);

    UINT_PTR Call(SnapinRecord* record, UINT code, UINT_PTR param);
    void RunPendingUnload();
    void UnloadNow();
    void AppendToTitle(const std::string& name, bool first);
    void Forget(SnapinRecord* record);

    SnapinHostSite& Site() { return *m_site; }

    // The records keep their addresses while listed: the bands and the callers' walks
    // know them by address.
    std::vector<std::unique_ptr<SnapinRecord>> m_records;
    BYTE m_version65 = 0;
    int m_requestDepth = 0;
    bool m_unloadPending = false;
    bool m_unloading = false;
    SnapinHostSite m_defaultSite;
    SnapinHostSite* m_site;
};
