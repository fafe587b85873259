#pragma once
// Which language module the console loads, and from where.

#include <string>

// File name of the module for the HKLM "Language" value (1 English, 2 French,
// 3 German; anything else English).
const char* LanguageModuleName(unsigned long language);

// Full path of the module: in the folder of the per-user value "Path" when it was
// read (a "\" added when missing), else in the program's own folder, so the module
// is never looked for through the current directory or the search path.
std::string LanguageModulePath(unsigned long language, bool pathRead, const char* pathValue,
                               const std::string& programFolder);

// The folder of the running program, with its trailing "\".
std::string ProgramFolder();

// Loads the module at path, tells every failure in a box, and on success reads the
// console's title and application name from it and takes its resources from then on.
bool LoadConsoleLanguage(const std::string& path, std::string* title, std::string* appName);
