#pragma once
// The entry point's last-chance handling around the console's run: a processor
// exception shows its crash report and then ends the process through the system's
// handling of an unhandled exception (its filter, error reporting or a debugger;
// the exit code is the exception's code); any other exception shows the
// internal-error text and the program ends normally. A failure while showing either
// goes the same way: a processor exception to its crash report and the system, any
// other exception to the system.

// How the two outcomes are shown (message boxes in the program).
struct LastChanceReports {
    void (*showCrash)(const char* report);
    void (*showInternalError)();
};

// Runs run() under the console's exception guard with the handling above; its result
// when it returns.
int RunWithLastChanceHandling(int (*run)(), const LastChanceReports& reports);
