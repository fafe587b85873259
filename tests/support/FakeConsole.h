// The console as the windows see it, without the application object: the servers
// and texts a test hands in, the user values in a map (with single names made to
// fail), and every log line and privilege-data save kept for the test to read.
#pragma once

#include <windows.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/app/ConsoleServices.h"

namespace vos_test {

class FakeConsole : public ConsoleServices {
public:
    FakeConsole() = default;
    FakeConsole(IFileObjects* files, IPrivilegeObject* privileges, std::string title = "Velmora Ostrelle")
        : files(files), privileges(privileges), title(std::move(title))
    {
    }

    IFileObjects* FileObjects() override { return files; }
    IPrivilegeObject* Privileges() override { return privileges; }
    std::string Title() override { return title; }
    std::string UserName() override { return userName; }
    HWND MainWindow() override { return mainWindow; }
    void Log(const char* line) override { logLines.emplace_back(line ? line : ""); }

    bool ReadUserValue(const char* name, void* buffer, DWORD size) override
    {
        const auto found = userValues.find(name);
        if (failingReads.count(name) != 0 || found == userValues.end() || found->second.size() > size)
            return false;
        std::copy(found->second.begin(), found->second.end(), static_cast<char*>(buffer));
        return true;
    }
    bool WriteUserValue(const char* name, const void* data, DWORD size) override
    {
        if (failingWrites.count(name) != 0)
            return false;
        const char* bytes = static_cast<const char*>(data);
        userValues[name].assign(bytes, bytes + size);
        return true;
    }
    bool DeleteUserValue(const char* name) override
    {
        if (failingWrites.count(name) != 0)
            return false;
        userValues.erase(name);
        return true;
    }
    bool SavePrivilegeData() override
    {
        ++privilegeSaves;
        return savePrivilegeDataAnswer;
    }

    IFileObjects* files = nullptr;
    IPrivilegeObject* privileges = nullptr;
    std::string title = "Velmora Ostrelle";
    std::string userName;
    HWND mainWindow = nullptr;
    std::vector<std::string> logLines;
    // The user values as stored: name to bytes.
    std::map<std::string, std::vector<char>> userValues;
    // Names whose reads, or writes and deletes, fail.
    std::set<std::string> failingReads;
    std::set<std::string> failingWrites;
    bool savePrivilegeDataAnswer = true;
    int privilegeSaves = 0;
};

} // namespace vos_test
