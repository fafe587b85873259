#pragma once
// The console's command line as whole words: a switch counts only when a word is
// exactly that switch, so a server named "SRV-LOCAL1" is never read as "-LOCAL".

#include <string>
#include <vector>

// The command line upper-cased and split at blanks and tabs. Double quotes are
// stripped, and blanks inside them do not split: installers write a switch as
// "-LOCAL" or "-SERVER:central".
std::vector<std::string> CommandLineWords(const char* commandLine);

// True when one word is exactly the switch.
bool HasSwitch(const std::vector<std::string>& words, const char* name);

// The server name of "-SERVER:": the rest of that word, or the next word when the
// switch stands alone. Empty when there is no "-SERVER:" or no name.
bool FindServerSwitch(const std::vector<std::string>& words, std::string* serverName);

// Answers of the command line's maintenance switches.
enum CommandLineResult : int {
    kCommandLineNormalRun = 0,
    kCommandLineSwitchDone = 1,
    kCommandLineSwitchFailed = 2,
};

// Runs the first maintenance switch of the command line (registry and folder
// access, security on or off, the storage location); kCommandLineNormalRun when it
// has none. pathFolder is the folder -SETFOLDERSEC opens to everyone (the per-user
// "Path"); null when there is none.
int RunCommandLineSwitches(const char* commandLine, const char* pathFolder);

// -ENABLE_SECURITY and -DISABLE_SECURITY (Local System only) through the runtime
// service; true when it took the change.
bool SetSecurityFromCommandLine(bool enable);
// -LOCAL and -SERVER: the location stored once it answers.
bool SetStorageFromCommandLine(const char* commandLine);

// The fixed settings folder of "-LOCAL".
inline constexpr char kLocalStorageLocation[] = "FOLDER:C:\\Program Files\\Kestrane\\Velmora Tervane 6.0\\settings\\";
