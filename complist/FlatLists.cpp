/*
 * Packs five kinds of list into flat buffers and unpacks them back again. A pack function first
 * counts the exact byte total from the list. PackInto then allocates a zero-filled buffer of that
 * size and a FlatWriter fills it; any byte it skips stays zero and serves as a NUL gap. Unpack
 * functions empty their output, check the arguments, then read through a FlatReader, each of whose
 * reads reports whether it fitted. The counted record lists share UnpackCountedRecords, where
 * RecordInTheMaking frees a record that was only partly read. Exceptions come back as HRESULTs
 * through AnswerCatching.
 */
#include "complist/FlatLists.h"
#include "complist/StoreAnswer.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

// Every size handed out is a 32-bit signed count.
constexpr int64_t kLargestBuffer = 0x7FFFFFFF;

// Writes little-endian words and byte runs into a zero-filled buffer. The size was
// computed beforehand from the same list, so a write past it is a logic error.
class FlatWriter {
public:
    // The buffer must hold size bytes, and writing starts at offset 0.
    FlatWriter(BYTE* buffer, size_t size) : buffer_(buffer), size_(size) {}

    // Copies the value's four bytes in host byte order through Bytes, so every word write shares
    // its overrun check.
    void Word(uint32_t value) { Bytes(&value, sizeof value); }
    // Keeps the low 32 bits: a long of -1 is written as 0xFFFFFFFF, which FlatReader::Long reads
    // back as -1.
    void Long(long value) { Word(static_cast<uint32_t>(value)); }
    // The low word is written before the high word; FlatReader::Time reads them back in the same
    // order.
    void Time(const FILETIME& time)
    {
        Word(time.dwLowDateTime);
        Word(time.dwHighDateTime);
    }
    void Bytes(const void* data, size_t count)
    {
        // Comparing against size_ - position_ rather than position_ + count cannot wrap around,
        // and position_ never passes size_, so the subtraction cannot underflow.
        if (count > size_ - position_) {
            throw std::logic_error("flat list overrun");
        }
        // A zero count skips memcpy, so an empty counted part whose pointer is null is never
        // handed to memcpy.
        if (count != 0) {
            std::memcpy(buffer_ + position_, data, count);
        }
        position_ += count;
    }
    // Gaps and terminating NULs are already zero.
    void Skip(size_t count)
    {
        // Skip makes the same overrun check, so a miscounted gap throws rather than moving
        // position_ past the end.
        if (count > size_ - position_) {
            throw std::logic_error("flat list overrun");
        }
        position_ += count;
    }

private:
    BYTE* buffer_;
    size_t size_;
    size_t position_ = 0;
};

// Reads within [buffer, buffer + size) only; every read says whether it fitted.
class FlatReader {
public:
    // The long size is widened into the int64_t member, so Remaining and Take compute without
    // overflow.
    FlatReader(const BYTE* buffer, long size) : buffer_(buffer), size_(size) {}

    // Never negative, because each advance of position_ is checked against what remains.
    int64_t Remaining() const { return size_ - position_; }
    bool Word(uint32_t& value)
    {
        // Fails without moving the position when fewer than four bytes remain.
        if (Remaining() < 4) {
            return false;
        }
        std::memcpy(&value, buffer_ + position_, 4);
        position_ += 4;
        return true;
    }
    bool Long(long& value)
    {
        uint32_t word = 0;
        if (!Word(word)) {
            return false;
        }
        // Passing through int32_t sign-extends the word, so 0xFFFFFFFF becomes -1 even where long
        // is wider than 32 bits.
        value = static_cast<long>(static_cast<int32_t>(word));
        return true;
    }
    bool Time(FILETIME& time)
    {
        uint32_t low = 0;
        uint32_t high = 0;
        // If the low word fits and the high word does not, four bytes are already consumed;
        // callers abandon the whole read on false anyway.
        if (!Word(low) || !Word(high)) {
            return false;
        }
        time.dwLowDateTime = low;
        time.dwHighDateTime = high;
        return true;
    }
    // The next count bytes, or null when they do not fit.
    const BYTE* Take(int64_t count)
    {
        // A negative count is refused. A count of 0 returns a non-null pointer to the current
        // position, which lets empty parts pass as fitted.
        if (count < 0 || count > Remaining()) {
            return nullptr;
        }
        const BYTE* start = buffer_ + position_;
        position_ += count;
        return start;
    }

private:
    const BYTE* buffer_;
    int64_t size_;
    int64_t position_ = 0;
};

// A null buffer is accepted only together with size 0, which stands for an empty list.
bool ValidListArguments(const BYTE* buffer, long size)
{
    return size >= 0 && (buffer != nullptr || size == 0);
}

// A counted part of a record in memory: a negative size, or bytes without a pointer,
// cannot be packed.
bool ValidCountedPart(const void* pointer, long size)
{
    return size >= 0 && (pointer != nullptr || size == 0);
}

// Shared tail of every pack function: size is the total computed beforehand, and fill must write
// exactly that many bytes.
template <typename Fill> HRESULT PackInto(int64_t size, BYTE** buffer, long* outSize, Fill fill)
{
    // The output pointers are checked first, so null outputs give E_POINTER even for a list that
    // is too large.
    if (buffer == nullptr || outSize == nullptr) {
        return E_POINTER;
    }
    // A total above 0x7FFFFFFF cannot be reported in a long, so the function answers E_OUTOFMEMORY
    // before allocating anything.
    if (size > kLargestBuffer) {
        return E_OUTOFMEMORY;
    }
    *outSize = static_cast<long>(size);
    // *outSize is already set at this point; *buffer is written only after the whole fill
    // succeeded.
    BYTE* packed = nullptr;
    // Allocation and filling run inside AnswerCatching, so a failed new gives E_OUTOFMEMORY and
    // the writer's overrun logic_error gives E_UNEXPECTED.
    const HRESULT filled = AnswerCatching(
        [&]() -> HRESULT {
            packed = AllocateFlatListBuffer(static_cast<size_t>(size));
            FlatWriter writer(packed, static_cast<size_t>(size));
            fill(writer);
            return S_OK;
        },
        E_OUTOFMEMORY, E_UNEXPECTED);
    if (FAILED(filled)) {
        // packed is still null if the allocation itself failed; delete[] of null does nothing.
        FreeFlatListBuffer(packed);
        return filled;
    }
    *buffer = packed;
    return S_OK;
}

// A copy of count bytes with extra zero bytes behind them (a text always ends in NUL).
template <typename T> T* CopyCounted(const BYTE* source, long count, long extra)
{
    // The trailing () value-initialises the array, so the extra bytes are zero. For example, count
    // 5 with extra 1 gives 6 bytes, the last one a NUL.
    BYTE* copy = new BYTE[static_cast<size_t>(count) + static_cast<size_t>(extra)]();
    std::memcpy(copy, source, static_cast<size_t>(count));
    return reinterpret_cast<T*>(copy);
}

// Writes the 60-byte layout: three longs (12), a FILETIME (8), the data slot and size (8), the
// description slot and size (8), status and result (8), a FILETIME (8), and the remarks slot and
// size (8).
void WritePendingOperationHeader(FlatWriter& writer, const PendingOperation& op)
{
    writer.Long(op.op_id);
    writer.Long(op.app_id);
    writer.Long(op.id);
    writer.Time(op.expire_date);
    // Each pointer slot is written as a zero word, so no address ever reaches the buffer.
    writer.Word(0); // data
    writer.Long(op.data_size);
    writer.Word(0); // description
    writer.Long(op.description_size);
    writer.Long(op.status);
    writer.Long(op.result);
    writer.Time(op.last_update);
    writer.Word(0); // remarks
    writer.Long(op.remarks_size);
}

bool ReadPendingOperationHeader(FlatReader& reader, PendingOperation& op)
{
    uint32_t pointer = 0;
    // Resetting op first leaves every pointer null, so FreePendingOperationFields is harmless on a
    // record whose header failed halfway.
    op = PendingOperation{};
    return reader.Long(op.op_id) && reader.Long(op.app_id) && reader.Long(op.id) && reader.Time(op.expire_date) &&
        reader.Word(pointer) && reader.Long(op.data_size) && reader.Word(pointer) && reader.Long(op.description_size) &&
        reader.Long(op.status) && reader.Long(op.result) && reader.Time(op.last_update) && reader.Word(pointer) &&
        reader.Long(op.remarks_size);
}

// Writes the 56-byte layout: two longs (8), four FILETIMEs (32), recurrence and its info (8), and
// the remarks slot and size (8).
void WriteDowntimeScheduleHeader(FlatWriter& writer, const DowntimeSchedule& schedule)
{
    writer.Long(schedule.down_id);
    writer.Long(schedule.status);
    writer.Time(schedule.start_date);
    writer.Time(schedule.expire_date);
    writer.Time(schedule.disable_time);
    writer.Time(schedule.enable_time);
    writer.Long(schedule.recurrence);
    writer.Long(schedule.recurrence_info);
    writer.Word(0); // remarks
    writer.Long(schedule.remarks_size);
}

bool ReadDowntimeScheduleHeader(FlatReader& reader, DowntimeSchedule& schedule)
{
    uint32_t pointer = 0;
    // Cleared first for the same reason as the pending operation: a failed read leaves nothing to
    // free.
    schedule = DowntimeSchedule{};
    return reader.Long(schedule.down_id) && reader.Long(schedule.status) && reader.Time(schedule.start_date) &&
        reader.Time(schedule.expire_date) && reader.Time(schedule.disable_time) && reader.Time(schedule.enable_time) &&
        reader.Long(schedule.recurrence) && reader.Long(schedule.recurrence_info) && reader.Word(pointer) &&
        reader.Long(schedule.remarks_size);
}

// A text counted in the buffer, followed by its one-byte gap: null when either does
// not fit. The copy gets one more zero byte, so it ends in NUL whatever was packed.
bool TakeCountedText(FlatReader& reader, long count, char*& text)
{
    // Cleared first, so a text that does not fit leaves no pointer behind.
    text = nullptr;
    const BYTE* bytes = reader.Take(count);
    // The one-byte gap follows every text, even an empty one; a count of 0 consumes only the gap
    // and leaves text null.
    if (bytes == nullptr || reader.Take(1) == nullptr) {
        return false;
    }
    if (count > 0) {
        text = CopyCounted<char>(bytes, count, 1);
    }
    return true;
}

// A pending operation and its counted parts: description, remarks and data.
bool TakePendingOperation(FlatReader& reader, PendingOperation& op)
{
    // Negative sizes are rejected here, before any Take or copy uses them.
    bool fits = ReadPendingOperationHeader(reader, op) && op.description_size >= 0 && op.remarks_size >= 0 &&
        op.data_size >= 0;
    if (fits) {
        // Description, then remarks, then data: the same order in which PackPendingOperationList
        // writes them.
        fits = TakeCountedText(reader, op.description_size, op.description);
    }
    if (fits) {
        fits = TakeCountedText(reader, op.remarks_size, op.remarks);
    }
    // Take(0) returns a non-null pointer, so empty data counts as fitted; null here means the data
    // did not fit.
    const BYTE* data = fits ? reader.Take(op.data_size) : nullptr;
    if (fits && op.data_size > 0 && data != nullptr) {
        op.data = CopyCounted<BYTE>(data, op.data_size, 0);
    }
    return fits && data != nullptr;
}

// A schedule and its counted remarks.
bool TakeDowntimeSchedule(FlatReader& reader, DowntimeSchedule& schedule)
{
    // The remarks size must not be negative before its text and gap are taken.
    return ReadDowntimeScheduleHeader(reader, schedule) && schedule.remarks_size >= 0 &&
        TakeCountedText(reader, schedule.remarks_size, schedule.remarks);
}

// Count word of a counted format and the check that the fixed parts fit.
HRESULT ReadRecordCount(FlatReader& reader, long size, long headerBytes, long& count)
{
    // Fewer than four bytes cannot hold the count word.
    if (size < 4 || !reader.Long(count)) {
        return E_INVALIDARG;
    }
    // Each record needs at least headerBytes bytes, and int64_t keeps the product from
    // overflowing. For example, size 100 with headerBytes 56 and count 2 needs 4 + 112 = 116
    // bytes, so it is refused.
    if (static_cast<int64_t>(size) < 4 + static_cast<int64_t>(count) * headerBytes) {
        return E_INVALIDARG;
    }
    return S_OK;
}

// A record being read owns what it has taken so far until it is in the list; on any
// way out before that (a part that does not fit, memory running out) it frees it.
template <typename Record> class RecordInTheMaking {
public:
    // The record must outlive this guard, which frees its fields through freeFields on
    // destruction.
    RecordInTheMaking(Record& record, void (*freeFields)(Record&)) : record_(record), freeFields_(freeFields) {}
    ~RecordInTheMaking()
    {
        // Runs on every exit, including an exception thrown from push_back, unless Listed was
        // called.
        if (!listed_) {
            freeFields_(record_);
        }
    }
    RecordInTheMaking(const RecordInTheMaking&) = delete;
    RecordInTheMaking& operator=(const RecordInTheMaking&) = delete;
    // Call this only after the record is in the list, which then owns its pointers.
    void Listed() { listed_ = true; }

private:
    Record& record_;
    void (*freeFields_)(Record&);
    bool listed_ = false;
};

// A counted list (count word, then records of headerBytes and their counted parts),
// each record read by readRecord. A record that does not fit fails the whole list,
// and nothing read from it stays allocated (freeFields, clearList).
template <typename Record>
HRESULT UnpackCountedRecords(std::vector<Record>& records, const BYTE* buffer, long size, long headerBytes,
                             bool (*readRecord)(FlatReader&, Record&), void (*freeFields)(Record&),
                             void (*clearList)(std::vector<Record>&))
{
    return AnswerCatching(
        [&]() -> HRESULT {
            // The existing contents are freed first, so the list passed in must own what its
            // records point to.
            clearList(records);
            if (!ValidListArguments(buffer, size)) {
                return E_INVALIDARG;
            }
            // Size 0 is an empty list, while a non-empty buffer shorter than four bytes is
            // rejected by ReadRecordCount.
            if (size == 0) {
                return S_OK;
            }
            FlatReader reader(buffer, size);
            long count = 0;
            if (ReadRecordCount(reader, size, headerBytes, count) != S_OK) {
                return E_INVALIDARG;
            }
            for (long i = 0; i < count; ++i) {
                // Value-initialised, so its pointers start out null before the read fills them.
                Record record{};
                RecordInTheMaking<Record> making(record, freeFields);
                if (!readRecord(reader, record)) {
                    // The records already listed are freed here, and the guard frees the partly
                    // read one on return.
                    clearList(records);
                    return E_INVALIDARG;
                }
                // The copy in the list shares the record's pointers, and Listed stops the guard
                // from freeing them.
                records.push_back(record);
                making.Listed();
            }
            return S_OK;
        },
        E_OUTOFMEMORY, E_UNEXPECTED);
}

} // namespace

BYTE* AllocateFlatListBuffer(size_t size)
{
    // One byte at least, so an empty list still has a buffer to hand back.
    return new BYTE[size == 0 ? 1 : size]();
}

void FreeFlatListBuffer(BYTE* buffer)
{
    delete[] buffer;
}

HRESULT PackSchemaItemList(const std::vector<SchemaItem>& items, BYTE** buffer, long* size)
{
    // Items are copied raw at kSchemaItemBytes each; for example, 3 items give 1116 bytes.
    const int64_t total = static_cast<int64_t>(items.size()) * kSchemaItemBytes;
    return PackInto(total, buffer, size, [&](FlatWriter& writer) {
        for (const SchemaItem& item : items) {
            writer.Bytes(&item, sizeof item);
        }
    });
}

HRESULT UnpackSchemaItemList(std::vector<SchemaItem>& items, const BYTE* buffer, long size)
{
    return AnswerCatching(
        [&]() -> HRESULT {
            items.clear();
            if (!ValidListArguments(buffer, size)) {
                return E_INVALIDARG;
            }
            // Trailing bytes short of a whole item are ignored: size 800 reads as 2 items, leaving
            // 56 bytes unread.
            const long count = size / kSchemaItemBytes;
            items.resize(static_cast<size_t>(count));
            for (long i = 0; i < count; ++i) {
                std::memcpy(&items[static_cast<size_t>(i)], buffer + static_cast<size_t>(i) * kSchemaItemBytes,
                            kSchemaItemBytes);
            }
            return S_OK;
        },
        E_UNEXPECTED, E_UNEXPECTED);
}

HRESULT PackComputerNameList(const std::vector<std::string>& names, BYTE** buffer, long* size)
{
    // The 1 counts the final NUL. For example, names "a" and "bc" give 1 + 2 + 3 = 6 bytes,
    // "a\0bc\0\0"; an empty list gives the single byte "\0".
    int64_t total = 1;
    for (const std::string& name : names) {
        // Empty names are left out, because an empty name would pack as a bare NUL, which reads as
        // nothing.
        if (!name.empty()) {
            total += static_cast<int64_t>(name.size()) + 1;
        }
    }
    return PackInto(total, buffer, size, [&](FlatWriter& writer) {
        for (const std::string& name : names) {
            if (!name.empty()) {
                writer.Bytes(name.data(), name.size());
                writer.Skip(1);
            }
        }
    });
}

HRESULT UnpackComputerNameList(std::vector<std::string>& names, const BYTE* buffer, long size)
{
    return AnswerCatching(
        [&]() -> HRESULT {
            names.clear();
            if (!ValidListArguments(buffer, size)) {
                return E_INVALIDARG;
            }
            size_t position = 0;
            const size_t end = static_cast<size_t>(size);
            while (position < end) {
                const char* text = reinterpret_cast<const char*>(buffer + position);
                // strnlen is bounded by what remains, so a name without its NUL never leads the
                // read past the buffer.
                const size_t length = strnlen(text, end - position);
                if (length == end - position) {
                    // The last name has no NUL inside the buffer.
                    names.clear();
                    return E_INVALIDARG;
                }
                // Runs of NULs, such as the final NUL written by the pack, are skipped rather than
                // read as empty names.
                if (length != 0) {
                    names.emplace_back(text, length);
                }
                position += length + 1;
            }
            return S_OK;
        },
        E_UNEXPECTED, E_UNEXPECTED);
}

HRESULT PackPendingOperationList(const std::vector<PendingOperation>& ops, BYTE** buffer, long* size)
{
    int64_t total = 4;
    for (const PendingOperation& op : ops) {
        // Every record is checked before anything is allocated, so one bad record fails the whole
        // pack with nothing written.
        if (!ValidCountedPart(op.description, op.description_size) || !ValidCountedPart(op.remarks, op.remarks_size) ||
            !ValidCountedPart(op.data, op.data_size)) {
            return E_INVALIDARG;
        }
        // Each text is followed by its gap byte, but the data is not. For example, description 5,
        // remarks 0 and data 3 add 60 + 6 + 1 + 3 = 70 bytes to the 4-byte count.
        total += kPendingOperationBytes + static_cast<int64_t>(op.description_size) + 1 + op.remarks_size + 1 +
            op.data_size;
    }
    return PackInto(total, buffer, size, [&](FlatWriter& writer) {
        writer.Word(static_cast<uint32_t>(ops.size()));
        for (const PendingOperation& op : ops) {
            WritePendingOperationHeader(writer, op);
            writer.Bytes(op.description, static_cast<size_t>(op.description_size));
            writer.Skip(1);
            writer.Bytes(op.remarks, static_cast<size_t>(op.remarks_size));
            writer.Skip(1);
            writer.Bytes(op.data, static_cast<size_t>(op.data_size));
        }
    });
}

HRESULT UnpackPendingOperationList(std::vector<PendingOperation>& ops, const BYTE* buffer, long size)
{
    return UnpackCountedRecords(ops, buffer, size, kPendingOperationBytes, TakePendingOperation,
                                FreePendingOperationFields, ClearPendingOperationList);
}

void ClearPendingOperationList(std::vector<PendingOperation>& ops)
{
    for (PendingOperation& op : ops) {
        FreePendingOperationFields(op);
    }
    ops.clear();
}

HRESULT PackDowntimeScheduleList(const std::vector<DowntimeSchedule>& schedules, BYTE** buffer, long* size)
{
    int64_t total = 4;
    for (const DowntimeSchedule& schedule : schedules) {
        if (!ValidCountedPart(schedule.remarks, schedule.remarks_size)) {
            return E_INVALIDARG;
        }
        // For example, remarks of 10 bytes add 56 + 10 + 1 = 67 bytes.
        total += kDowntimeScheduleBytes + static_cast<int64_t>(schedule.remarks_size) + 1;
    }
    return PackInto(total, buffer, size, [&](FlatWriter& writer) {
        writer.Word(static_cast<uint32_t>(schedules.size()));
        for (const DowntimeSchedule& schedule : schedules) {
            WriteDowntimeScheduleHeader(writer, schedule);
            writer.Bytes(schedule.remarks, static_cast<size_t>(schedule.remarks_size));
            writer.Skip(1);
        }
    });
}

HRESULT UnpackDowntimeScheduleList(std::vector<DowntimeSchedule>& schedules, const BYTE* buffer, long size)
{
    return UnpackCountedRecords(schedules, buffer, size, kDowntimeScheduleBytes, TakeDowntimeSchedule,
                                FreeDowntimeScheduleFields, ClearDowntimeScheduleList);
}

void ClearDowntimeScheduleList(std::vector<DowntimeSchedule>& schedules)
{
    for (DowntimeSchedule& schedule : schedules) {
        FreeDowntimeScheduleFields(schedule);
    }
    schedules.clear();
}

HRESULT PackSysInfoMap(const SysInfoMap& map, BYTE** buffer, long* size)
{
    int64_t total = 4;
    for (const auto& [name, values] : map) {
        // Each computer costs its name length word, the name, a NUL and a value count; each value
        // then costs key, length, text and a NUL. For example, "pc" with one value "ok" gives 4 +
        // 11 + 11 = 26 bytes.
        total += 4 + static_cast<int64_t>(name.size()) + 1 + 4;
        for (const auto& [key, text] : values) {
            total += 4 + 4 + static_cast<int64_t>(text.size()) + 1;
        }
    }
    // This check comes before PackInto's, so an oversized map answers E_OUTOFMEMORY even when the
    // output pointers are null.
    if (total > kLargestBuffer) {
        return E_OUTOFMEMORY;
    }
    return PackInto(total, buffer, size, [&](FlatWriter& writer) {
        writer.Word(static_cast<uint32_t>(map.size()));
        for (const auto& [name, values] : map) {
            writer.Word(static_cast<uint32_t>(name.size()));
            writer.Bytes(name.data(), name.size());
            writer.Skip(1);
            writer.Word(static_cast<uint32_t>(values.size()));
            for (const auto& [key, text] : values) {
                writer.Word(static_cast<uint32_t>(key));
                writer.Word(static_cast<uint32_t>(text.size()));
                writer.Bytes(text.data(), text.size());
                writer.Skip(1);
            }
        }
    });
}

namespace {

// A text of the map: its counted length, then that many bytes and a NUL. It reads as
// the text up to its first NUL; a text without a NUL inside its count does not fit.
bool TakeMapText(FlatReader& reader, std::string& text)
{
    uint32_t length = 0;
    if (!reader.Word(length)) {
        return false;
    }
    // The counted bytes include the NUL slot: length 3 takes 4 bytes.
    const int64_t counted = static_cast<int64_t>(length) + 1;
    const BYTE* bytes = reader.Take(counted);
    if (bytes == nullptr) {
        return false;
    }
    const char* chars = reinterpret_cast<const char*>(bytes);
    // The text ends at its first NUL, so counted bytes "a\0b\0" read as "a".
    const size_t used = strnlen(chars, static_cast<size_t>(counted));
    // No NUL within the length plus its slot means the text does not fit.
    if (used == static_cast<size_t>(counted)) {
        return false;
    }
    text.assign(chars, used);
    return true;
}

} // namespace

HRESULT UnpackSysInfoMap(SysInfoMap& map, const BYTE* buffer, long size)
{
    const HRESULT result = AnswerCatching(
        [&]() -> HRESULT {
            map.clear();
            if (!ValidListArguments(buffer, size)) {
                return E_INVALIDARG;
            }
            FlatReader reader(buffer, size);
            uint32_t computers = 0;
            // Unlike the counted record lists, a size of 0 fails here, because the count word is
            // required.
            if (!reader.Word(computers)) {
                return E_INVALIDARG;
            }
            for (uint32_t c = 0; c < computers; ++c) {
                std::string name;
                uint32_t count = 0;
                if (!TakeMapText(reader, name) || !reader.Word(count)) {
                    return E_INVALIDARG;
                }
                SysInfoValues values;
                for (uint32_t v = 0; v < count; ++v) {
                    uint32_t key = 0;
                    std::string text;
                    if (!reader.Word(key) || !TakeMapText(reader, text)) {
                        return E_INVALIDARG;
                    }
                    // A key that repeats keeps its last text; a computer name that repeats at the
                    // map below likewise keeps its last values.
                    values[key] = std::move(text);
                }
                map[name] = std::move(values);
            }
            return S_OK;
        },
        E_OUTOFMEMORY, E_UNEXPECTED);
    // A map read only in part is no map.
    if (FAILED(result)) {
        // The map is cleared on every failure, including a throw from AnswerCatching's lambda.
        map.clear();
    }
    return result;
}

void CopyPendingOperationHeader(const PendingOperation& source, PendingOperation& destination)
{
    // The sizes stay as they were, but the pointers are cleared, so the destination owns nothing
    // and shares nothing with the source.
    destination = source;
    destination.data = nullptr;
    destination.description = nullptr;
    destination.remarks = nullptr;
}

void CopyDowntimeScheduleHeader(const DowntimeSchedule& source, DowntimeSchedule& destination)
{
    destination = source;
    destination.remarks = nullptr;
}

void FreePendingOperationFields(PendingOperation& op)
{
    // The texts were allocated as BYTE arrays by CopyCounted, so they are deleted through BYTE*; a
    // null pointer is simply skipped.
    delete[] reinterpret_cast<BYTE*>(op.description);
    delete[] reinterpret_cast<BYTE*>(op.remarks);
    delete[] op.data;
    op.description = nullptr;
    op.remarks = nullptr;
    op.data = nullptr;
    // Sizes are zeroed with the pointers, so the record reads as having no parts and a second free
    // does nothing.
    op.description_size = 0;
    op.remarks_size = 0;
    op.data_size = 0;
}

void FreeDowntimeScheduleFields(DowntimeSchedule& schedule)
{
    delete[] reinterpret_cast<BYTE*>(schedule.remarks);
    // Clearing the pointer and size makes a second call harmless.
    schedule.remarks = nullptr;
    schedule.remarks_size = 0;
}
