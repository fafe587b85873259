// Computers and their system-information values put straight into a store's database
// file, in one transaction through the access layer: loading is not what the
// benchmarks measure, only what they measure on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "complist/Sqlite3Command.h"
#include "complist/Sqlite3Connection.h"

struct LoadedValue {
    long appId;
    long id;
    std::string text;
};

// The values of one computer, by its name.
using LoadedValuesOf = std::function<std::vector<LoadedValue>(const std::string& name)>;

inline bool LoadComputers(const std::string& path, const std::vector<std::string>& names,
                          const LoadedValuesOf& valuesOf)
{
    static constexpr char kInsertComputer[] = "INSERT INTO cl_computers VALUES(NULL,@name)";
    static constexpr char kInsertValue[] = "INSERT INTO cl_sysinfo VALUES(NULL,@cpuid,@appid,@id,@data)";
    CSqlite3Connection connection;
    if (!connection.Open(path.c_str()) || !connection.BeginTransaction())
        return false;
    CSqlite3Command computer(connection);
    CSqlite3Command value(connection);
    bool ok = computer.Prepare(kInsertComputer, nullptr) && value.Prepare(kInsertValue, nullptr);
    for (const std::string& name : names) {
        ok = ok && computer.BindString(0, name.c_str()) && computer.Execute();
        const long cpuId = static_cast<long>(connection.GetLastInsertRowId());
        for (const LoadedValue& loaded : valuesOf(name)) {
            ok = ok && value.BindLong(0, cpuId) && value.BindLong(1, loaded.appId) && value.BindLong(2, loaded.id) &&
                value.BindBlob(3, loaded.text.c_str(), static_cast<long>(loaded.text.size() + 1)) && value.Execute();
        }
    }
    computer.Close();
    value.Close();
    if (!ok) {
        connection.RollbackTransaction();
        return false;
    }
    return connection.CommitTransaction();
}
