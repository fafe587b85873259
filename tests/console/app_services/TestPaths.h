#pragma once
// Where the test programs find the modules built beside them, and how the crash
// reports name a module.
#include <windows.h>

#include <string>

inline std::string ModuleBesideTest(const char* fileName)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder.erase(folder.find_last_of('\\') + 1);
    return folder + fileName;
}

// A module's file name without its folder, in capitals.
inline std::string UpperBaseName(HMODULE module)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    std::string name(path);
    name.erase(0, name.find_last_of('\\') + 1);
    CharUpperBuffA(name.data(), static_cast<DWORD>(name.size()));
    return name;
}
