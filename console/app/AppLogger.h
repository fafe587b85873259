#pragma once
// Stand-in until the console's logger lands: drops every line.
#include <windows.h>
class AppLogger {
public:
    void LogInfo(const char*) {}
};
inline void LogError(const char*) {}
inline const char* AppString(int) { return nullptr; }
inline bool LoadLanguageModule(const char*) { return false; }
