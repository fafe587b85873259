/*
 * Turns a processor exception into a CSEHException carrying a one-line report.
 * FormatExceptionReport puts the default texts in both buffers first, builds the report from the
 * faulting address, picks the module search by the system family GetVersionExA reports, and
 * overwrites the defaults only when it gets that far; MakeSEHException and TranslateSEHToException
 * wrap it with fixed-size buffers. The system functions are bound on first use into function-local
 * statics that later reports reuse. Every text comes from a string id of the given string source.
 */
#include "console/app/SEHException.h"

#include "handles/WinHandles.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "console/app/ModuleExport.h"
#include "console/app/StringResources.h"

namespace {

// String ids of the report's texts in the language module.
enum ReportString : int {
    kIdsTitle = 13,
    kIdsUnknownModule = 18,
    kIdsErrorOccurred = 19,
    kIdsInstructionInModule = 20,
    kIdsAtRaw = 21,
    kIdsAtAddress = 22,
    kIdsSnapshotError = 23,
    kIdsCausedException = 24,
    kIdsAccessViolationWrite = 25,
    kIdsAccessViolationRead = 26,
    kIdsUnknownException = 46,
};

struct CodeDescription {
    DWORD code;
    int id;
};

// Maps each listed code to its string id; access violations are handled apart in Description
// because their text carries the accessed address, and a code not listed gets
// kIdsUnknownException.
constexpr CodeDescription kDescriptions[] = {
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, 27}, {EXCEPTION_BREAKPOINT, 28},
    {EXCEPTION_DATATYPE_MISALIGNMENT, 29}, {EXCEPTION_FLT_DENORMAL_OPERAND, 30},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, 31},    {EXCEPTION_FLT_INEXACT_RESULT, 32},
    {EXCEPTION_FLT_INVALID_OPERATION, 33}, {EXCEPTION_FLT_OVERFLOW, 34},
    {EXCEPTION_FLT_STACK_CHECK, 35},       {EXCEPTION_FLT_UNDERFLOW, 36},
    {EXCEPTION_ILLEGAL_INSTRUCTION, 37},   {EXCEPTION_IN_PAGE_ERROR, 38},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, 39},    {EXCEPTION_INT_OVERFLOW, 40},
    {EXCEPTION_INVALID_DISPOSITION, 41},   {EXCEPTION_NONCONTINUABLE_EXCEPTION, 42},
    {EXCEPTION_PRIV_INSTRUCTION, 43},      {EXCEPTION_SINGLE_STEP, 44},
    {EXCEPTION_STACK_OVERFLOW, 45},
};

// kMaxModules caps both module lists, so in a process with more modules the faulting one may not
// be compared and the report names the unknown module.
constexpr int kMaxModules = 100;
constexpr int kModuleNameSize = 500;
// The report and the module name are cut to these buffer sizes, less one for the terminator.
constexpr int kMessageBufferSize = 1024;
constexpr int kModuleBufferSize = 512;

// A missing string becomes empty text, so a report still builds with an incomplete language
// module.
std::string Text(const string_resources& strings, int id)
{
    const char* text = strings.GetString(id);
    return text ? text : "";
}

// Eight upper-case hexadecimal digits; more when a 64-bit address needs them.
std::string Hex(ULONG_PTR value)
{
    char digits[32];
    // %08llX pads but never cuts: 0x1A2B becomes 00001A2B.
    std::snprintf(digits, sizeof digits, "%08llX", static_cast<unsigned long long>(value));
    return digits;
}

void CopyCut(char* buffer, int size, const std::string& text)
{
    if (!buffer || size <= 0)
        return;
    // lstrcpynA copies at most size-1 characters and always terminates, so a long report is cut to
    // fit.
    lstrcpynA(buffer, text.c_str(), size);
}

struct ProcessStatusApi {
    bool libraryLoaded = false;
    decltype(&EnumProcessModules) enumModules = nullptr;
    decltype(&GetModuleInformation) moduleInformation = nullptr;
    decltype(&GetModuleBaseNameA) baseName = nullptr;
};

const ProcessStatusApi& ProcessStatus()
{
    // The lambda runs once, on the first report; a function-local static is initialised only once
    // even when two threads reach it together.
    static const ProcessStatusApi api = [] {
        ProcessStatusApi result;
        HMODULE library = GetModuleHandleA("psapi.dll");
        // When psapi.dll is not loaded yet it is loaded from the system directory only.
        if (!library)
            library = LoadLibraryExA("psapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!library)
            return result;
        // libraryLoaded says only that the library is there; missing functions are checked by the
        // caller and give NotFound rather than Unavailable.
        result.libraryLoaded = true;
        BindExport(library, result.enumModules, "EnumProcessModules");
        BindExport(library, result.moduleInformation, "GetModuleInformation");
        BindExport(library, result.baseName, "GetModuleBaseNameA");
        return result;
    }();
    return api;
}

struct ToolHelpApi {
    bool complete = false;
    decltype(&CreateToolhelp32Snapshot) snapshot = nullptr;
    decltype(&Module32First) first = nullptr;
    decltype(&Module32Next) next = nullptr;
};

const ToolHelpApi& ToolHelp()
{
    static const ToolHelpApi api = [] {
        ToolHelpApi result;
        // The tool-help functions are looked up in kernel32; complete is true only when all three
        // were found.
        HMODULE library = GetModuleHandleA("kernel32.dll");
        if (!library)
            return result;
        BindExport(library, result.snapshot, "CreateToolhelp32Snapshot");
        BindExport(library, result.first, "Module32First");
        BindExport(library, result.next, "Module32Next");
        result.complete = result.snapshot && result.first && result.next;
        return result;
    }();
    return api;
}

bool Holds(ULONG_PTR base, ULONG_PTR size, ULONG_PTR address)
{
    // Both ends are exclusive: base 0x400000 with size 0x1000 holds 0x400001 to 0x400FFF, not the
    // base itself.
    return address > base && address < base + size;
}

std::string Description(const EXCEPTION_RECORD& record, const string_resources& strings)
{
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        // A non-zero first parameter counts as a write; missing parameters read as a read at
        // address 0.
        const bool write = record.NumberParameters > 0 && record.ExceptionInformation[0] != 0;
        const ULONG_PTR accessed = record.NumberParameters > 1 ? record.ExceptionInformation[1] : 0;
        return Text(strings, write ? kIdsAccessViolationWrite : kIdsAccessViolationRead) + Hex(accessed);
    }
    for (const CodeDescription& entry : kDescriptions) {
        if (entry.code == record.ExceptionCode)
            return Text(strings, entry.id);
    }
    return Text(strings, kIdsUnknownException);
}

} // namespace

ModuleSearch FindModuleByProcessStatus(ULONG_PTR address, std::string& name, ULONG_PTR& offset)
{
    const ProcessStatusApi& api = ProcessStatus();
    if (!api.libraryLoaded)
        return ModuleSearch::Unavailable;
    if (!api.enumModules || !api.moduleInformation || !api.baseName)
        return ModuleSearch::NotFound;

    // A handle to the own process with query and read rights is what the process-status functions
    // take; KernelHandle closes it on return.
    handles::KernelHandle process(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId()));
    if (!process.valid())
        return ModuleSearch::NotFound;
    HMODULE modules[kMaxModules] = {};
    DWORD needed = 0;
    // sizeof modules is the array's byte size, so at most kMaxModules handles are written, while
    // needed reports the bytes for all modules.
    if (!api.enumModules(process.get(), modules, sizeof modules, &needed))
        return ModuleSearch::NotFound;
    // Example: 150 modules report needed for 150 handles, but only the 100 written are walked.
    const DWORD listed = needed / sizeof(HMODULE) < kMaxModules ? needed / sizeof(HMODULE) : kMaxModules;
    for (DWORD index = 0; index < listed; ++index) {
        MODULEINFO info = {};
        // A module whose information cannot be read is skipped and the search goes on.
        if (!api.moduleInformation(process.get(), modules[index], &info, sizeof info))
            continue;
        const auto base = reinterpret_cast<ULONG_PTR>(info.lpBaseOfDll);
        if (!Holds(base, info.SizeOfImage, address))
            continue;
        char baseName[kModuleNameSize] = {};
        // The buffer starts zeroed, so a failed name call leaves an empty name.
        api.baseName(process.get(), modules[index], baseName, sizeof baseName);
        CharUpperBuffA(baseName, lstrlenA(baseName));
        name = baseName;
        offset = address - base;
        return ModuleSearch::Found;
    }
    return ModuleSearch::NotFound;
}

ModuleSearch FindModuleByToolHelp(ULONG_PTR address, std::string& name, ULONG_PTR& offset,
                                  const string_resources& strings)
{
    const ToolHelpApi& api = ToolHelp();
    if (!api.complete)
        return ModuleSearch::Unavailable;
    handles::FileHandle snapshot(api.snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId()));
    // A failed snapshot shows a message box and gives NotFound, so the report goes on with the
    // unknown module.
    if (!snapshot.valid()) {
        MessageBoxA(nullptr, Text(strings, kIdsSnapshotError).c_str(), Text(strings, kIdsTitle).c_str(),
                    MB_ICONINFORMATION);
        return ModuleSearch::NotFound;
    }
    MODULEENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int seen = 0;
    // seen counts the entries visited, so at most kMaxModules are compared.
    for (BOOL more = api.first(snapshot.get(), &entry); more && seen < kMaxModules;
         more = api.next(snapshot.get(), &entry), ++seen) {
        const auto base = reinterpret_cast<ULONG_PTR>(entry.modBaseAddr);
        if (!Holds(base, entry.modBaseSize, address))
            continue;
        name = entry.szModule;
        offset = address - base;
        return ModuleSearch::Found;
    }
    return ModuleSearch::NotFound;
}

int FormatExceptionReport(EXCEPTION_POINTERS* exception, char* module, int moduleSize, char* message, int messageSize,
                          const string_resources& strings)
{
    // Defaults first, so every early return below leaves both buffers with usable text.
    CopyCut(module, moduleSize, Text(strings, kIdsUnknownModule));
    CopyCut(message, messageSize, Text(strings, kIdsErrorOccurred));
    if (!exception || !exception->ExceptionRecord)
        return 0;
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    const auto address = reinterpret_cast<ULONG_PTR>(record.ExceptionAddress);

    // The report for when no module is found: the unknown-module text and the raw address.
    std::string report = Text(strings, kIdsInstructionInModule) + " " + Text(strings, kIdsUnknownModule) + " " +
        Text(strings, kIdsAtRaw) + Hex(address);

    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    // When the version cannot be read the report stops here with the defaults.
    if (!GetVersionExA(&version))
        return 0;
    std::string name;
    ULONG_PTR offset = 0;
    ModuleSearch search;
    // The NT family is searched with the process-status list, the older Windows family with the
    // tool-help list, and any other platform stops the report.
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT)
        search = FindModuleByProcessStatus(address, name, offset);
    else if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        search = FindModuleByToolHelp(address, name, offset, strings);
    else
        return 0;
    // Unavailable stops with the defaults; NotFound goes on with the unknown-module report built
    // above.
    if (search == ModuleSearch::Unavailable)
        return 0;
    if (search == ModuleSearch::Found) {
        // With a module found the report names it and gives the offset in place of the raw
        // address: 0x401234 in a module based at 0x400000 gives 00001234.
        report = Text(strings, kIdsInstructionInModule) + " " + name + " " + Text(strings, kIdsAtAddress) + Hex(offset);
        CopyCut(module, moduleSize, name);
    }

    char code[16];
    // The code as eight hex digits and a space, e.g. C0000005 for an access violation, followed by
    // its description and a full stop.
    std::snprintf(code, sizeof code, "%08lX ", static_cast<unsigned long>(record.ExceptionCode));
    report += Text(strings, kIdsCausedException) + code + Description(record, strings) + ".";
    CopyCut(message, messageSize, report);
    return 1;
}

int FormatExceptionReport(EXCEPTION_POINTERS* exception, char* module, int moduleSize, char* message, int messageSize)
{
    // Takes its texts from StringSource().
    return FormatExceptionReport(exception, module, moduleSize, message, messageSize, StringSource());
}

CSEHException MakeSEHException(unsigned int code, EXCEPTION_POINTERS* exception)
{
    char message[kMessageBufferSize] = {};
    char module[kModuleBufferSize] = {};
    // The result is not looked at: on an early stop the buffers still hold the defaults, so the
    // exception always carries some text.
    FormatExceptionReport(exception, module, sizeof module, message, sizeof message);
    return CSEHException(message, module, code);
}

void TranslateSEHToException(unsigned int code, EXCEPTION_POINTERS* exception)
{
    // Nothing after the throw runs; the caller sees the processor exception only as a
    // CSEHException.
    throw MakeSEHException(code, exception);
}
