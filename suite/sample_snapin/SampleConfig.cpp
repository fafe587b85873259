/*
 * Reads the per-instance test settings from the registry key HKCU\<root>\<instance>, opened
 * read-only anew for each Config so changes between requests take effect. Every typed read goes
 * through ReadValue, which pads the data with two NULs, and falls back to the caller's default
 * when the key or value is missing or has the wrong type. LogFilePath and LogLine find the log
 * file (environment first, then the root key) and append one line per call, opening the file each
 * time.
 */
#include "suite/sample_snapin/SampleConfig.h"

#include <cstdio>
#include <cstring>

namespace sample {

namespace {

// GetEnvironmentVariableA returns 0 when the variable is absent and the needed size when the
// buffer is too small; both cases fall back to the default key.
std::string ConfigRoot()
{
    char buffer[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA(kConfigKeyVariable, buffer, sizeof buffer);
    if (length > 0 && length < sizeof buffer)
        return buffer;
    return kDefaultConfigKey;
}

// Queries the size first, then the data. A null key is refused here, so a Config whose key could
// not be opened answers every read with its fallback.
bool ReadValue(HKEY key, const char* name, DWORD& type, std::vector<char>& data)
{
    if (!key)
        return false;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    // Two NULs more than stored, so texts and lists stored without theirs still end.
    data.assign(size + 2, '\0');
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return false;
    // The second query sets size to the bytes actually stored, so the padding lands right after
    // them. A value that grew between the two queries makes the second one fail, and the read is
    // refused.
    data.resize(size + 2);
    data[size] = '\0';
    data[size + 1] = '\0';
    return true;
}

} // namespace

Config::Config(const std::string& instance)
{
    const std::string path = ConfigRoot() + "\\" + instance;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, m_key.receive()) != ERROR_SUCCESS)
        m_key.release();
}

Config::~Config() = default;

DWORD Config::Number(const char* name, DWORD fallback) const
{
    DWORD type = 0;
    std::vector<char> data;
    // A stored DWORD gives 4 bytes plus the 2 padding NULs, so data must be at least 6 bytes long.
    if (!ReadValue(m_key.get(), name, type, data) || type != REG_DWORD || data.size() < sizeof(DWORD) + 2)
        return fallback;
    DWORD value = 0;
    memcpy(&value, data.data(), sizeof value);
    return value;
}

bool Config::Has(const char* name) const
{
    // Any type counts as present. ForcedAnswer relies on this, so an "Answer<code>" value that is
    // not a DWORD still forces an answer, of 0.
    return m_key && RegQueryValueExA(m_key.get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::string Config::Text(const char* name, const std::string& fallback) const
{
    DWORD type = 0;
    std::vector<char> data;
    if (!ReadValue(m_key.get(), name, type, data) || (type != REG_SZ && type != REG_EXPAND_SZ))
        return fallback;
    // The copy stops at the first NUL. REG_EXPAND_SZ text is returned without expanding its
    // variables.
    return data.data();
}

std::vector<std::string> Config::List(const char* name, const std::vector<std::string>& fallback) const
{
    DWORD type = 0;
    std::vector<char> data;
    if (!ReadValue(m_key.get(), name, type, data) || type != REG_MULTI_SZ)
        return fallback;
    std::vector<std::string> names;
    // Walks NUL-separated names until an empty one; the padding guarantees that end even for a
    // list stored without its closing NUL. An empty list value gives an empty vector, not the
    // fallback.
    for (const char* entry = data.data(); *entry; entry += strlen(entry) + 1)
        names.emplace_back(entry);
    return names;
}

bool Config::ForcedAnswer(UINT code, DWORD& answer) const
{
    char name[32];
    // For example, request code 12 looks for the value "Answer12".
    std::snprintf(name, sizeof name, "Answer%u", code);
    if (!Has(name))
        return false;
    answer = Number(name, 0);
    return true;
}

// The LogFile value is read from the root key itself, not from an instance's subkey, and only as
// REG_SZ.
std::string LogFilePath()
{
    char buffer[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA(kLogFileVariable, buffer, sizeof buffer);
    if (length > 0 && length < sizeof buffer)
        return buffer;
    handles::RegKey key;
    std::string path;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ConfigRoot().c_str(), 0, KEY_READ, key.receive()) == ERROR_SUCCESS) {
        DWORD type = 0;
        std::vector<char> data;
        if (ReadValue(key.get(), kLogFileValue, type, data) && type == REG_SZ)
            path = data.data();
    }
    return path;
}

void LogLine(const std::string& instance, const std::string& text)
{
    const std::string path = LogFilePath();
    if (path.empty())
        return;
    // OPEN_ALWAYS creates the file on first use, and FILE_APPEND_DATA puts each line at the end.
    // The sharing flags let other instances and readers keep it open at the same time.
    const handles::FileHandle file(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    const std::string line = instance + " " + text + "\r\n";
    DWORD written = 0;
    // A failed or short write is not reported; that line is simply lost.
    WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

} // namespace sample
