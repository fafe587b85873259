#pragma once
// What KRCRepl does for a command line, and where its companion program lives.
// Kept free of side effects so the choices can be checked without a service manager.
#include <string>

namespace krcrepl {

enum class Action {
    Quit,       // ask the replication-manager window to close
    Install,    // register the service
    Remove,     // stop and delete the service
    RunService, // start the companion program, then serve
};

// The command line must already be upper-cased; options are found as substrings, the
// quit option first, and "-INSTALL" wins over "-REMOVE".
Action ChooseAction(const char* upperCommandLine);

// Builds the command line that starts the companion program beside the given program
// path (upper-cased). The companion's path is quoted so that a folder with blanks
// cannot make CreateProcess start some other program. False when the program's name
// is not in the path, or when the companion's path would not fit in MAX_PATH.
bool BuildCompanionCommandLine(const char* upperProgramPath, std::string& commandLine);

} // namespace krcrepl
