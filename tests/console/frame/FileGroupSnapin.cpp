// A snap-in that hands out the file groups a test gave it and logs the requests.
// Its version and build fill their fields without a closing NUL.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "outside/SnapinCallback.h"
#include "tests/console/frame/FileGroupSnapin.h"

namespace {

// The display name until a test's setup call replaces it.
std::string g_name = "FileGroups";
// Each holds twenty characters and a NUL; the version answer copies only as many bytes as each
// field holds.
constexpr char kFullVersion[] = "12345678901234567890";
constexpr char kFullBuild[] = "abcdefghijklmnopqrst";
// Only the pointer pairs are kept, so the test's strings must outlive the requests.
std::vector<TestFileGroup> g_groups;
bool g_endless = false;
std::string g_log;
// Keeps the last returned log alive for the caller.
std::string g_logOut;

void Log(UINT code, UINT_PTR param)
{
    g_log += std::to_string(code);
    // An index is logged only for group requests that carry a group.
    if ((code == SNAPIN_GET_FILE_GROUP || code == SNAPIN_FREE_FILE_GROUP) && param != 0)
        g_log += " " + std::to_string(reinterpret_cast<const SnapinFileGroup*>(param)->index);
    g_log += "\n";
}

} // namespace

extern "C" __declspec(dllexport) void __cdecl FileGroupSnapinSetup(const char* name, const TestFileGroup* groups,
                                                                   unsigned count, BOOL endless)
{
    g_name = name;
    g_groups.assign(groups, groups + count);
    g_endless = endless != FALSE;
}

extern "C" __declspec(dllexport) const char* __cdecl FileGroupSnapinLog()
{
    // The returned text stays valid until the next call, and the log starts empty again; for
    // example "1\n23 0\n".
    g_logOut.swap(g_log);
    g_log.clear();
    return g_logOut.c_str();
}

extern "C" __declspec(dllexport) UINT_PTR __cdecl KRCDMCallback(UINT code, UINT_PTR param)
{
    // Every request is logged before it is answered, including codes with no answer.
    Log(code, param);
    switch (code) {
    case SNAPIN_GET_NAME:
        // lstrcpynA cuts the name to kSnapinLoadNameSize - 1 characters and always ends it.
        lstrcpynA(reinterpret_cast<char*>(param), g_name.c_str(), static_cast<int>(kSnapinLoadNameSize));
        return 1;
    case SNAPIN_GET_VERSION: {
        // Both fields filled to the last byte, neither ended.
        auto* version = reinterpret_cast<SnapinVersion*>(param);
        memcpy(version->version, kFullVersion, sizeof version->version);
        memcpy(version->build, kFullBuild, sizeof version->build);
        return 1;
    }
    case SNAPIN_GET_FILE_GROUP: {
        auto* group = reinterpret_cast<SnapinFileGroup*>(param);
        // Returning 0 ends the list. That happens when there are no groups, or, when not endless,
        // past the last index: with two groups, index 2 gets 0.
        if (g_groups.empty() || (!g_endless && group->index >= g_groups.size()))
            return 0;
        // Endless answers every index with the last group, so only the caller's own limit stops
        // it.
        const TestFileGroup& given = g_endless ? g_groups.back() : g_groups[group->index];
        group->folder = given.folder;
        group->files = given.files;
        return 1;
    }
    default:
        // Free requests land here too: they are only logged.
        return 0;
    }
}
