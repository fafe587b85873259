#pragma once
// Where the test programs find the modules built beside them.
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
