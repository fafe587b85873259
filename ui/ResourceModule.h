// The module that holds the program's resources (the language module in the console);
// the program's own module until someone sets another.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

HINSTANCE resourceModule();
void setResourceModule(HINSTANCE module);

// A string of the string table of `module`; empty when it has none by that id.
std::string loadString(HINSTANCE module, UINT id);

} // namespace ui
