// A small snap-in for the console: a side-bar band that edits one text per group
// and one text for all groups, saved in the storage location. Every request it gets
// is logged, and each answer can be forced for tests (README.md).

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"
#include "outside/IVOSHelper.h"
#include "outside/SnapinCallback.h"
#include "suite/sample_snapin/SampleBand.h"
#include "suite/sample_snapin/SampleConfig.h"
#include "suite/sample_snapin/SampleFault.h"
#include "suite/sample_snapin/SampleSettings.h"

namespace sample {
namespace {

// Defaults used when the instance's configuration has no Version, Build or HelpItem1 value.
constexpr char kDefaultVersion[] = "1.0";
constexpr char kDefaultBuild[] = "1";
constexpr char kDefaultHelpItem1[] = "Sample Snap-in Help";
constexpr char kHelpStatusText[] = "Sample Snap-in: no help is written yet.";

// What the console handed over, and the settings being edited. The console calls
// on its main thread only, one request at a time.
struct State {
    HINSTANCE module = nullptr;
    std::string instance; // file name without extension
    std::string folder;   // folder of the DLL, ending with '\'
    std::string fileName; // file name of the DLL
    IFileObjects* files = nullptr;
    IPrivilegeObject* privileges = nullptr;
    IVOSHelper* helper = nullptr;
    DWORD cookie = 0;
    std::string group;
    Settings settings;
    bool modified = false;
    // Destroyed with the state at unload; Band's destructor then destroys any window still open.
    Band band;
    // File groups handed out and not yet returned, by index: folder and file list.
    std::map<uint32_t, std::pair<std::string, std::string>> fileGroups;
};

// A function-local static, built on first use; DllMain touches it at process attach, before any
// request.
State& TheState()
{
    static State state;
    return state;
}

void Log(const std::string& text)
{
    LogLine(TheState().instance, text);
}

// Formats the request code plus what its parameter holds, for example "5 window" when a band
// request carries a parent window. Pointers are only followed when non-null.
std::string Describe(UINT code, UINT_PTR param)
{
    std::string line = std::to_string(code);
    switch (code) {
    case SNAPIN_SET_COOKIE:
    case SNAPIN_SECURITY_CHANGED:
        line += " " + std::to_string(param);
        break;
    case SNAPIN_SET_GROUP:
        line += " ";
        line += param ? reinterpret_cast<const char*>(param) : "(null)";
        break;
    case SNAPIN_GET_FILE_GROUP:
    case SNAPIN_FREE_FILE_GROUP:
        if (param)
            line += " " + std::to_string(reinterpret_cast<const SnapinFileGroup*>(param)->index);
        break;
    case SNAPIN_SET_PRIVILEGE_OBJECT:
    case SNAPIN_SET_FILE_OBJECTS:
    case SNAPIN_SET_HELPER:
        line += param ? " set" : " null";
        break;
    case SNAPIN_CREATE_BAND:
        line += param && *reinterpret_cast<const HWND*>(param) ? " window" : " none";
        break;
    default:
        break;
    }
    return line;
}

// Writes text into a buffer of the console's; with raw, exactly raw bytes of the
// text and no NUL (tests of a snap-in that overruns its answer).
void WriteText(UINT_PTR param, size_t size, const std::string& text, DWORD raw = 0)
{
    if (!param)
        return;
    char* buffer = reinterpret_cast<char*>(param);
    if (raw > 0) {
        memcpy(buffer, text.data(), std::min<size_t>(raw, text.size()));
        return;
    }
    // lstrcpynA stops at size minus one characters and always ends with a NUL.
    lstrcpynA(buffer, text.c_str(), static_cast<int>(size));
}

UINT_PTR WriteFileSpecs(UINT_PTR param, const Config& config)
{
    // Read before the buffer check; an absent value gives the group extension and the shared file
    // name.
    const std::vector<std::string> specs = config.List("FileSpecs", {kGroupFileExtension, kGlobalFileName});
    char* buffer = reinterpret_cast<char*>(param);
    if (!buffer)
        return 0;
    size_t at = 0;
    for (const std::string& spec : specs) {
        // Room must stay for this name's NUL and the closing empty name.
        if (at + spec.size() + 2 > kFileSpecListSize)
            break;
        memcpy(buffer + at, spec.c_str(), spec.size() + 1);
        at += spec.size() + 1;
    }
    // Closes the list with the empty name; with no specs that fit, the buffer holds just this NUL,
    // an empty list.
    buffer[at] = '\0';
    return 1;
}

UINT_PTR GetFileGroup(UINT_PTR param, const Config& config)
{
    auto* group = reinterpret_cast<SnapinFileGroup*>(param);
    // Indexes from 0 up to one below FileGroups (default 1, so only index 0) are accepted.
    if (!group || group->index >= config.Number("FileGroups", 1))
        return 0;
    State& state = TheState();
    std::string files = state.fileName;
    files.push_back('\0'); // the list ends with an empty name
    // The strings live in the map, so the pointers given back stay valid until
    // SNAPIN_FREE_FILE_GROUP erases the entry or a new request for the same index replaces it.
    auto& held = state.fileGroups[group->index];
    held = {state.folder, files};
    group->folder = held.first.c_str();
    group->files = held.second.c_str();
    return 1;
}

// Calls back into the console during a request, as a snap-in asking for its
// cookie does, and logs what it got.
void UseHelper()
{
    State& state = TheState();
    if (!state.helper) {
        Log("helper none");
        return;
    }
    const DWORD own = state.helper->GetSnapinCookie(state.module);
    const DWORD other = state.helper->GetSnapinCookie(reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(0x10000)));
    Log("helper cookie " + std::to_string(own) + " " + std::to_string(other));
}

UINT_PTR Answer(UINT code, UINT_PTR param, const Config& config)
{
    State& state = TheState();
    switch (code) {
    case SNAPIN_GET_NAME:
        // The name defaults to the instance name; a nonzero RawName writes that many bytes with no
        // NUL.
        WriteText(param, kSnapinLoadNameSize, config.Text("Name", state.instance), config.Number("RawName", 0));
        return 1;
    case SNAPIN_SET_COOKIE:
        state.cookie = static_cast<DWORD>(param);
        return 1;
    case SNAPIN_UNLOAD:
        // The band is destroyed before its class is unregistered, since a class with live windows
        // cannot be unregistered. The interface pointers are dropped and no longer used after
        // unload.
        state.band.Destroy();
        UnregisterClassA(kBandClassName, state.module);
        state.files = nullptr;
        state.privileges = nullptr;
        state.helper = nullptr;
        return 1;
    case SNAPIN_GET_HELP_ITEM1:
        WriteText(param, kSnapinTextSize, config.Text("HelpItem1", kDefaultHelpItem1));
        return 1;
    case SNAPIN_GET_HELP_ITEM2:
        WriteText(param, kSnapinTextSize, config.Text("HelpItem2", ""));
        return 1;
    case SNAPIN_INVOKE_HELP_ITEM1:
    case SNAPIN_INVOKE_HELP_ITEM2:
        if (state.helper)
            state.helper->SetStatusText(kHelpStatusText);
        return 1;
    // Answers 0 to these queries unless an "Answer<code>" value forces another answer.
    case SNAPIN_QUERY_GROUP_CHANGE:
    case SNAPIN_QUERY_CLOSE:
    case SNAPIN_QUERY_DECLINE:
        return 0;
    case SNAPIN_SET_GROUP: {
        state.group = param ? reinterpret_cast<const char*>(param) : "";
        Settings loaded;
        const bool ok = LoadSettings(state.files, state.group, loaded);
        // The settings are replaced even when loading fails, so they then hold whatever was read
        // before the failure.
        state.settings = loaded;
        state.band.Show(state.settings);
        // Show already keeps its own writes from counting, but an edit made before the group
        // change is cleared here too.
        state.band.ClearEdited();
        state.modified = false;
        return ok ? 1 : 0;
    }
    case SNAPIN_SAVE: {
        // Takes the fields' current texts first; without a band window the settings keep what was
        // loaded.
        state.band.Read(state.settings);
        if (!SaveSettings(state.files, state.group, state.settings))
            return 0;
        state.band.ClearEdited();
        state.modified = false;
        return 1;
    }
    case SNAPIN_GET_FILE_SPECS:
        return WriteFileSpecs(param, config);
    case SNAPIN_GET_VERSION: {
        auto* version = reinterpret_cast<SnapinVersion*>(param);
        if (!version)
            return 0;
        lstrcpynA(version->version, config.Text("Version", kDefaultVersion).c_str(), sizeof version->version);
        lstrcpynA(version->build, config.Text("Build", kDefaultBuild).c_str(), sizeof version->build);
        return 1;
    }
    case SNAPIN_SECURITY_CHANGED:
        return 1;
    case SNAPIN_QUERY_MODIFIED:
        // Answers 1 while the band holds an edit made since the last load or successful save.
        return state.modified || state.band.Edited() ? 1 : 0;
    case SNAPIN_GET_FILE_GROUP:
        return GetFileGroup(param, config);
    case SNAPIN_FREE_FILE_GROUP:
        if (param)
            state.fileGroups.erase(reinterpret_cast<SnapinFileGroup*>(param)->index);
        return 1;
    case SNAPIN_SET_PRIVILEGE_OBJECT:
        state.privileges = reinterpret_cast<IPrivilegeObject*>(param);
        return 1;
    case SNAPIN_SET_FILE_OBJECTS:
        state.files = reinterpret_cast<IFileObjects*>(param);
        return state.files ? 1 : 0;
    case SNAPIN_SET_HELPER:
        state.helper = reinterpret_cast<IVOSHelper*>(param);
        return state.helper ? 1 : 0;
    case SNAPIN_CREATE_BAND: {
        auto* window = reinterpret_cast<HWND*>(param);
        // The default of 1 lets the band be made; an "Answer<code>" value of 0 refuses before any
        // window exists. The callback applies the same forced value to the final answer.
        DWORD forced = 1;
        config.ForcedAnswer(code, forced);
        if (!window || !*window || forced == 0)
            return 0;
        // Any earlier band is destroyed first, so the snap-in keeps at most one band.
        state.band.Destroy();
        HWND band = state.band.Create(state.module, *window, state.instance);
        if (!band)
            return 0;
        *window = band;
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace
} // namespace sample

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
        sample::State& state = sample::TheState();
        state.module = module;
        char path[MAX_PATH] = {};
        GetModuleFileNameA(module, path, sizeof path);
        const std::string full = path;
        // For example, "C:\x\Sample2.dll" gives folder "C:\x\", file name "Sample2.dll" and
        // instance "Sample2"; both slash kinds are accepted.
        const size_t slash = full.find_last_of("\\/");
        state.folder = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
        state.fileName = slash == std::string::npos ? full : full.substr(slash + 1);
        const size_t dot = state.fileName.find_last_of('.');
        state.instance = dot == std::string::npos ? state.fileName : state.fileName.substr(0, dot);
    }
    return TRUE;
}

extern "C" __declspec(dllexport) UINT_PTR __cdecl KRCDMCallback(UINT code, UINT_PTR param)
{
    using namespace sample;
    // A fresh Config for each request, so a test can change the registry between requests.
    const Config config(TheState().instance);
    // The request is logged before any trigger runs, so it is recorded even when the request then
    // throws or faults.
    Log(Describe(code, param));

    // Each trigger fires when its value equals the request code. They run in order: helper call,
    // close, log-off query, throw, non-standard throw, fault.
    if (config.Number("CallHelperOn", 0) == code)
        UseHelper();
    if (config.Number("CloseOn", 0) == code) {
        State& state = TheState();
        HWND main = state.helper ? state.helper->GetMainWindow() : nullptr;
        Log(main ? "close main window" : "close no window");
        if (main)
            SendMessageA(main, WM_CLOSE, 0, 0);
    }
    if (config.Number("LogOffOn", 0) == code) {
        State& state = TheState();
        HWND main = state.helper ? state.helper->GetMainWindow() : nullptr;
        if (main)
            Log("log-off answered " + std::to_string(SendMessageA(main, WM_QUERYENDSESSION, 0, 0)));
    }
    // A throw here skips Answer, so the request has no effect on the state.
    if (config.Number("ThrowOn", 0) == code) {
        char text[64];
        std::snprintf(text, sizeof text, "Sample snap-in failed request %u", code);
        throw std::runtime_error(text);
    }
    if (config.Number("ThrowOtherOn", 0) == code)
        throw static_cast<int>(code);
    if (config.Number("FaultOn", 0) == code)
        FaultWriting(code);

    UINT_PTR answer = Answer(code, param, config);
    DWORD forced = 0;
    // A forced answer replaces whatever Answer returned, but what Answer did to the state and
    // buffers remains.
    if (config.ForcedAnswer(code, forced))
        answer = forced;
    return answer;
}
