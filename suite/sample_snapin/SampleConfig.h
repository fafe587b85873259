// How a test (or a person trying the console) steers the sample snap-in, and where
// it writes the log of the requests it receives. See README.md.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "handles/WinHandles.h"

namespace sample {

// HKCU key of the configuration: the subkey named by this environment variable,
// else kDefaultConfigKey. Each copy of the DLL reads the subkey named after its
// own file name without extension (its instance name).
inline constexpr char kConfigKeyVariable[] = "VOS_SAMPLE_SNAPIN_KEY";
inline constexpr char kDefaultConfigKey[] = "Software\\Kestrane\\SampleSnapin";
// The log file: this environment variable, else the value "LogFile" of the
// configuration key itself. No log without either.
inline constexpr char kLogFileVariable[] = "VOS_SAMPLE_SNAPIN_LOG";
inline constexpr char kLogFileValue[] = "LogFile";

// The configuration of one instance, read again for every request, so a test can
// change it between requests.
class Config {
public:
    explicit Config(const std::string& instance);
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // A DWORD value; fallback when it is absent.
    DWORD Number(const char* name, DWORD fallback) const;
    bool Has(const char* name) const;
    // A REG_SZ value; fallback when it is absent.
    std::string Text(const char* name, const std::string& fallback) const;
    // A REG_MULTI_SZ value as its names; fallback when it is absent.
    std::vector<std::string> List(const char* name, const std::vector<std::string>& fallback) const;

    // The forced answer to a request ("Answer" + code), when there is one.
    bool ForcedAnswer(UINT code, DWORD& answer) const;

private:
    handles::RegKey m_key;
};

// The file that the log lines go to; empty when there is none.
std::string LogFilePath();
// Appends one line ("<instance> <text>") to the log.
void LogLine(const std::string& instance, const std::string& text);

} // namespace sample
