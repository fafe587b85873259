// The system's own text for an error code, as the console's messages quote it.
#pragma once

#include <windows.h>

#include <string>

// The text without its line end and trailing blanks; empty when the system has none.
std::string SystemMessage(DWORD code);
