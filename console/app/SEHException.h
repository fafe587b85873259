#pragma once
// Processor exceptions (access violations and the like) as the console's C++
// exception, with a one-line crash report naming the faulting module.

#include <windows.h>

#include <exception>
#include <string>

class string_resources;

class CSEHException : public std::exception {
public:
    CSEHException(std::string report, std::string module, DWORD code = 0)
        : m_report(std::move(report)), m_module(std::move(module)), m_code(code)
    {
    }
    CSEHException(const CSEHException&) = default;
    CSEHException& operator=(const CSEHException&) = default;
    ~CSEHException() override = default;

    // The crash report.
    const char* what() const noexcept override { return m_report.c_str(); }
    // Name of the module the fault was attributed to ("<unknown>" text otherwise).
    const std::string& ModuleName() const noexcept { return m_module; }
    // The processor exception's code.
    DWORD Code() const noexcept { return m_code; }

private:
    std::string m_report;
    std::string m_module;
    DWORD m_code;
};

// Fills the two buffers with the report of the exception and the module it was
// attributed to, texts from the program's string source. 1 when the report was
// completed, 0 when it stopped early (the buffers then hold the defaults).
int FormatExceptionReport(EXCEPTION_POINTERS* exception, char* module, int moduleSize, char* message, int messageSize);
// The same with texts from the given string source.
int FormatExceptionReport(EXCEPTION_POINTERS* exception, char* module, int moduleSize, char* message, int messageSize,
                          const string_resources& strings);

// Builds the exception that stands for the processor exception.
CSEHException MakeSEHException(unsigned int code, EXCEPTION_POINTERS* exception);

// Throws the CSEHException that stands for the processor exception; never returns.
[[noreturn]] void TranslateSEHToException(unsigned int code, EXCEPTION_POINTERS* exception);

// The module lists the report searches, one per system family.
enum class ModuleSearch {
    Found,       // name and offset are set
    NotFound,    // the list was read (or could not be) and no module holds the address
    Unavailable, // the system library or its functions are missing: no report
};

// Among the first 100 modules listed, the one whose range holds the address
// (strictly above its base, below its end): its name and the address's offset in it.
// The process-status list gives the name upper-cased, the tool-help list as listed.
ModuleSearch FindModuleByProcessStatus(ULONG_PTR address, std::string& name, ULONG_PTR& offset);
ModuleSearch FindModuleByToolHelp(ULONG_PTR address, std::string& name, ULONG_PTR& offset,
                                  const string_resources& strings);
