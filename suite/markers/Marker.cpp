// A stand-in for a program that another program starts ("TRWN\KRCPROX2.EXE",
// "KRCUpdStub.exe", an update file opened by the service). Copied under the name it
// stands in for, it records each run so a test can see that it ran, and how often:
//  - it appends one line to "<its own path>.runs": "ran <process id> [<command line>]";
//  - when "<its own path>.probe" holds "<key under HKEY_LOCAL_MACHINE>|<value name>",
//    the line ends with " value present" or " value absent", as that registry value
//    stood when the program ran;
//  - when the environment names an event in KRC_MARKER_EVENT, it sets that event.
#include <windows.h>

#include <cstdio>
#include <string>

#include "handles/WinHandles.h"

namespace {

std::string OwnPath()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

bool ReadSmallFile(const std::string& path, std::string& text)
{
    char buffer[1024] = {};
    DWORD read = 0;
    {
        const handles::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !ReadFile(file.get(), buffer, sizeof(buffer) - 1, &read, nullptr))
            return false;
    }
    text.assign(buffer, read);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return true;
}

std::string ProbeRegistry(const std::string& ownPath)
{
    std::string probe;
    if (!ReadSmallFile(ownPath + ".probe", probe))
        return "";
    const size_t bar = probe.find('|');
    if (bar == std::string::npos)
        return " probe unreadable";
    const std::string keyPath = probe.substr(0, bar);
    const std::string valueName = probe.substr(bar + 1);
    handles::RegKey key;
    bool present = false;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, key.receive()) == ERROR_SUCCESS)
        present = RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    return present ? " value present" : " value absent";
}

void AppendLine(const std::string& path, const std::string& line)
{
    const handles::FileHandle file(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    DWORD written = 0;
    WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void SignalNamedEvent()
{
    char name[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("KRC_MARKER_EVENT", name, sizeof(name));
    if (length == 0 || length >= sizeof(name))
        return;
    const handles::KernelHandle event(OpenEventA(EVENT_MODIFY_STATE, FALSE, name));
    if (event)
        SetEvent(event.get());
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    const std::string ownPath = OwnPath();
    char head[64];
    std::snprintf(head, sizeof(head), "ran %lu [", GetCurrentProcessId());
    const std::string line = head + std::string(commandLine != nullptr ? commandLine : "") + "]" +
        ProbeRegistry(ownPath) + "\r\n";
    AppendLine(ownPath + ".runs", line);
    SignalNamedEvent();
    return 0;
}
