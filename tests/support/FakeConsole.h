// The console as the windows see it, without the application object: the servers
// and texts a test hands in, the user values in a map with every write kept in its
// order, every log line kept, and the privilege data's save answered as the test
// says.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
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
        if (found == userValues.end() || found->second.size() > size)
            return false;
        std::copy(found->second.begin(), found->second.end(), static_cast<char*>(buffer));
        return true;
    }
    bool WriteUserValue(const char* name, const void* data, DWORD size) override
    {
        const char* bytes = static_cast<const char*>(data);
        userValues[name].assign(bytes, bytes + size);
        writes.emplace_back(name, std::string(bytes, size));
        return true;
    }
    bool DeleteUserValue(const char* name) override
    {
        userValues.erase(name);
        return true;
    }
    RegistryRead ReadWholeUserValue(const char* name, RegistryValueCopy& value) override
    {
        const auto found = userValues.find(name);
        if (found == userValues.end())
            return RegistryRead::Absent;
        value.type = REG_BINARY;
        value.data.assign(found->second.begin(), found->second.end());
        return RegistryRead::Read;
    }
    bool RestoreUserValue(const char* name, const RegistryValueCopy& value) override
    {
        return WriteUserValue(name, value.data.data(), static_cast<DWORD>(value.data.size()));
    }
    bool SavePrivilegeData() override { return savePrivilegeData && savePrivilegeData(); }

    IFileObjects* files = nullptr;
    IPrivilegeObject* privileges = nullptr;
    std::string title = "Velmora Ostrelle";
    std::string userName;
    HWND mainWindow = nullptr;
    std::vector<std::string> logLines;
    // The user values as stored: name to bytes.
    std::map<std::string, std::vector<char>> userValues;
    // Every write, name and bytes, in the order it came.
    std::vector<std::pair<std::string, std::string>> writes;
    // The privilege data's save; unset, the save fails.
    std::function<bool()> savePrivilegeData;
};

} // namespace vos_test
