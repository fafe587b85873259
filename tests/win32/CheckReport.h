// The output of a check program: one line per step, "PASS: <area>: <step>" or
// "FAIL: <area>: <step>", each with what was seen after a colon, a line
// "SKIP: <area>: <step and reason>" for what cannot be shown where it runs, then the
// closing line "END: <area>: ran <n> steps, <m> failed", and the number of failed
// steps for the exit code. The script that runs the checks counts these lines, and takes a run
// that has no closing line as one that died part way, whatever its exit status.
#pragma once

#include <cstdio>
#include <string>

namespace win32_check {

class CheckReport {
public:
    explicit CheckReport(const char* area) : area_(area) {}

    // Reports one step; answers whether it passed, so a step that the next ones
    // need can end the run.
    bool operator()(bool passed, const std::string& step, const std::string& seen = "")
    {
        std::printf("%s: %s: %s%s%s\n", passed ? "PASS" : "FAIL", area_, step.c_str(), seen.empty() ? "" : ": ",
                    seen.c_str());
        std::fflush(stdout);
        ++steps_;
        if (!passed)
            ++failures_;
        return passed;
    }

    // The closing line, printed once the program has come to its end; answers the
    // exit code.
    int Finish()
    {
        std::printf("END: %s: ran %d steps, %d failed\n", area_, steps_, failures_);
        std::fflush(stdout);
        return failures_;
    }

    // A step that cannot be shown here, with the reason; it is neither passed nor
    // failed, and the script counts it apart.
    void Skip(const std::string& stepAndReason)
    {
        std::printf("SKIP: %s: %s\n", area_, stepAndReason.c_str());
        std::fflush(stdout);
    }

    // Context that belongs to no step.
    void Note(const std::string& text)
    {
        std::printf("%s: %s\n", area_, text.c_str());
        std::fflush(stdout);
    }

private:
    const char* area_;
    int steps_ = 0;
    int failures_ = 0;
};

inline std::string HexCode(unsigned long code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", code);
    return text;
}

} // namespace win32_check
