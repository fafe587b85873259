// Version resources written into copies of a module at test time, so a test can give
// a file the string tables of any language and code page (the user's default
// language differs from one machine to the next).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace version_test {

struct StringTable {
    WORD language;
    WORD codePage;
    std::string fileVersion;
    // A "Comments" string of this many characters, to make the resource large.
    std::size_t commentLength = 0;
};

// Replaces the version resource of the module file at path with one holding these
// string tables. True when the file was rewritten.
bool WriteVersionResource(const std::string& path, const std::vector<StringTable>& tables);

// Copies the blank test module (no version resource) to path.
bool CopyBlankModule(const std::string& path);

} // namespace version_test
