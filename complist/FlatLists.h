// Whole lists cross IComputerList as one flat buffer. Five formats, each with a pack
// (list to buffer) and an unpack (buffer to list) function.
//
// The byte layout is the same on every build: words are 32-bit little-endian, records
// follow each other without gaps, and the counted records use their 32-bit layout (60
// and 56 bytes) with every pointer slot written as four zero bytes.
//
// Buffers made by the pack functions come from operator new[] of this library and are
// released with FreeFlatListBuffer (the store's Free operations do exactly that).
// Unpacking never reads beyond the given size: a buffer that claims more than it holds
// gives E_INVALIDARG.
//
// Nothing thrown leaves them: a failed allocation answers E_OUTOFMEMORY and anything
// else E_UNEXPECTED, except that unpacking the schema items or the computer names
// answers E_UNEXPECTED for both, as their callers have always been given.
#pragma once

#include "complist/ComputerList.h"

#include <map>
#include <string>
#include <vector>

inline constexpr long kSchemaItemBytes = 372;
inline constexpr long kPendingOperationBytes = 60;
inline constexpr long kDowntimeScheduleBytes = 56;

using SysInfoValues = std::map<unsigned long, std::string>;
using SysInfoMap = std::map<std::string, SysInfoValues>;

HRESULT PackSchemaItemList(const std::vector<SchemaItem>& items, BYTE** buffer, long* size);
HRESULT UnpackSchemaItemList(std::vector<SchemaItem>& items, const BYTE* buffer, long size);

HRESULT PackComputerNameList(const std::vector<std::string>& names, BYTE** buffer, long* size);
HRESULT UnpackComputerNameList(std::vector<std::string>& names, const BYTE* buffer, long size);

// Records unpacked into a list own their description, remarks and data (operator
// new[]); ClearPendingOperationList frees them. The unpack functions empty the list
// that way first, so pass them only lists that they filled, or empty ones.
HRESULT PackPendingOperationList(const std::vector<PendingOperation>& ops, BYTE** buffer, long* size);
HRESULT UnpackPendingOperationList(std::vector<PendingOperation>& ops, const BYTE* buffer, long size);
void ClearPendingOperationList(std::vector<PendingOperation>& ops);

HRESULT PackDowntimeScheduleList(const std::vector<DowntimeSchedule>& schedules, BYTE** buffer, long* size);
HRESULT UnpackDowntimeScheduleList(std::vector<DowntimeSchedule>& schedules, const BYTE* buffer, long size);
void ClearDowntimeScheduleList(std::vector<DowntimeSchedule>& schedules);

// S_OK when the whole map was read.
HRESULT PackSysInfoMap(const SysInfoMap& map, BYTE** buffer, long* size);
HRESULT UnpackSysInfoMap(SysInfoMap& map, const BYTE* buffer, long size);

// The fixed part of a counted record, pointers cleared in the copy.
void CopyPendingOperationHeader(const PendingOperation& source, PendingOperation& destination);
void CopyDowntimeScheduleHeader(const DowntimeSchedule& source, DowntimeSchedule& destination);

// Frees the texts and data that one record owns and clears its pointers and sizes.
void FreePendingOperationFields(PendingOperation& op);
void FreeDowntimeScheduleFields(DowntimeSchedule& schedule);

// Frees what the records of a list own when the list goes, on every path.
template <typename List, void (*Clear)(List&)> class OwnedRecords {
public:
    OwnedRecords() = default;
    ~OwnedRecords() { Clear(list_); }
    OwnedRecords(const OwnedRecords&) = delete;
    OwnedRecords& operator=(const OwnedRecords&) = delete;
    List& get() { return list_; }

private:
    List list_;
};
using OwnedPendingOperations = OwnedRecords<std::vector<PendingOperation>, ClearPendingOperationList>;
using OwnedDowntimeSchedules = OwnedRecords<std::vector<DowntimeSchedule>, ClearDowntimeScheduleList>;

BYTE* AllocateFlatListBuffer(size_t size);
void FreeFlatListBuffer(BYTE* buffer);
