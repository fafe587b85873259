// System-information values of the computers.
#include "complist/SqlLiteCL.h"
#include "complist/StoreAnswer.h"

#include "complist/ComputerNames.h"
#include "complist/Sqlite3Command.h"
#include "complist/Sqlite3Recordset.h"

#include <cstring>
#include <new>

namespace {

// A value is identified by application id, id and computer together. SetSysInfo updates or deletes
// the row this finds.
constexpr char kFindValue[] = "SELECT sysinfo_id FROM cl_sysinfo WHERE app_id=@appid AND id=@id AND cpu_id=@cpuid";
constexpr char kUpdateValue[] = "UPDATE cl_sysinfo SET data=@data WHERE sysinfo_id=@sysid";
constexpr char kDeleteValue[] = "DELETE FROM cl_sysinfo WHERE sysinfo_id=@sysid";
constexpr char kInsertValue[] = "INSERT INTO cl_sysinfo VALUES(NULL,@cpuid,@appid,@id,@data)";
// Joining on the name lets a read find the value without a separate computer lookup or the store's
// lock.
constexpr char kGetValue[] = "SELECT s.data FROM cl_sysinfo s INNER JOIN cl_computers c on c.cpu_id=s.cpu_id WHERE "
                             "c.cpu_name=@name AND s.app_id=@appid AND s.id=@id";
constexpr char kGetValues[] = "SELECT s.sysinfo_id,s.data FROM cl_sysinfo s INNER JOIN cl_computers c on "
                              "c.cpu_id=s.cpu_id WHERE c.cpu_name=@name";

// SQLite keeps no blob larger than this.
constexpr long kLargestValue = 1000000000;

} // namespace

HRESULT CSqlLiteCL::SetSysInfo(const char* name, long appId, long id, const BYTE* data, long size)
{
    return StoreAnswer([&]() -> HRESULT {
        if (!IsOpen() || name == nullptr || name[0] == '\0' || !IsPrintableName(name) || size < 0 ||
            size > kLargestValue) {
            return E_INVALIDARG;
        }
        // The lookup and the write run inside WriteForComputer with the computer's cpu_id, so two
        // calls for the same value do not both insert.
        return WriteForComputer(name, [&](long cpuId) -> HRESULT {
            long sysinfoId = 0;
            bool exists = false;
            {
                CSqlite3Command command(connection_);
                CSqlite3Recordset rows(connection_);
                if (PrepareLocked(command, kFindValue) && command.BindLong(0, appId) && command.BindLong(1, id) &&
                    command.BindLong(2, cpuId) && command.Execute(&rows) && !rows.IsEOF()) {
                    exists = rows.GetLong(0, &sysinfoId);
                }
            }
            // A null pointer with size 0 means remove the value. With an existing row that deletes
            // it; with no row the call returns S_OK and writes nothing.
            const bool hasValue = data != nullptr || size != 0;
            CSqlite3Command command(connection_);
            bool ran = false;
            if (exists && hasValue) {
                ran = PrepareLocked(command, kUpdateValue) && command.BindBlob(0, data, size) &&
                    command.BindLong(1, sysinfoId) && command.Execute();
            } else if (exists) {
                ran = PrepareLocked(command, kDeleteValue) && command.BindLong(0, sysinfoId) && command.Execute();
            } else if (hasValue) {
                ran = PrepareLocked(command, kInsertValue) && command.BindLong(0, cpuId) &&
                    command.BindLong(1, appId) && command.BindLong(2, id) && command.BindBlob(3, data, size) &&
                    command.Execute();
            } else {
                return S_OK;
            }
            // The update, the delete and the insert must each change at least one row.
            return ran && command.GetChanges() >= 1 ? S_OK : E_FAIL;
        });
    });
}

HRESULT CSqlLiteCL::GetSysInfo(const char* name, long appId, long id, BYTE** data, long* size)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            if (!IsOpen() || name == nullptr || data == nullptr || size == nullptr || name[0] == '\0') {
                return E_INVALIDARG;
            }
            *data = nullptr;
            *size = 0;
            BYTE* copy = nullptr;
            long bytes = 0;
            {
                CSqlite3Command command(connection_);
                CSqlite3Recordset rows(connection_);
                if (!PrepareLocked(command, kGetValue) || !command.BindString(0, name) || !command.BindLong(1, appId) ||
                    !command.BindLong(2, id) || !command.Execute(&rows)) {
                    return E_UNEXPECTED;
                }
                if (!rows.IsEOF()) {
                    // The first call passes no buffer and asks only for the size. The second
                    // copies into a buffer of exactly that size.
                    rows.GetBlob(0, nullptr, &bytes);
                    if (bytes > 0) {
                        copy = new BYTE[static_cast<size_t>(bytes)];
                        // If the copy fails, its buffer is freed and the call ends on the S_FALSE
                        // path.
                        if (!rows.GetBlob(0, copy, &bytes)) {
                            delete[] copy;
                            copy = nullptr;
                        }
                    }
                }
            }
            if (copy != nullptr) {
                *data = copy;
                *size = bytes;
                return S_OK;
            }
            *data = new BYTE[1]();
            *size = 1;
            return S_FALSE;
        },
        data, size);
}

HRESULT CSqlLiteCL::FreeSysInfo(BYTE* data)
{
    return StoreAnswer([&]() -> HRESULT {
        if (data == nullptr) {
            return E_INVALIDARG;
        }
        // The buffers from GetSysInfo are arrays, which is why delete[] is used.
        delete[] data;
        return S_OK;
    });
}

HRESULT CSqlLiteCL::QuerySysInfo(const char* name, SysInfoValues& values)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            if (!IsOpen() || name == nullptr || name[0] == '\0') {
                return E_INVALIDARG;
            }
            // values is cleared before the query. A read that stops midway returns E_UNEXPECTED
            // with the rows read so far still in values.
            values.clear();
            CSqlite3Command command(connection_);
            CSqlite3Recordset rows(connection_);
            if (!PrepareLocked(command, kGetValues) || !command.BindString(0, name) || !command.Execute(&rows)) {
                return E_UNEXPECTED;
            }
            std::string text;
            const bool whole = ReadEveryRow(rows, [&values, &text](const CSqlite3Recordset& row) {
                long rowId = 0;
                row.GetLong(0, &rowId);
                row.GetStdString(1, &text);
                // Each entry is keyed by the row's sysinfo_id, and the blob is read as a string.
                values[static_cast<unsigned long>(rowId)] = text;
            });
            if (!whole) {
                return E_UNEXPECTED;
            }
            return S_OK;
        },
        &values);
}

HRESULT CSqlLiteCL::GetSysInfoMap(const char* name, BYTE** buffer, long* size)
{
    return StoreAnswer(
        [&]() -> HRESULT {
            if (buffer == nullptr || size == nullptr) {
                return E_INVALIDARG;
            }
            SysInfoMap map;
            SysInfoValues values;
            // QuerySysInfo makes its own open and name checks. Any result other than S_OK,
            // including one for a null name, leaves map empty, and the empty map is still packed.
            if (QuerySysInfo(name, values) == S_OK) {
                // values is moved into the map, since it is not used again.
                map[name] = std::move(values);
            }
            return PackSysInfoMap(map, buffer, size);
        },
        buffer, size);
}
