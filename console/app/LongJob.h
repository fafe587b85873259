// The console's long jobs (a file copy and what an import does after it, a drop of
// many members, a mass change of computers, a folder scan) keep the main thread's
// messages moving while they work, so a close, a log-off or a menu command can reach
// the main frame half way through one. Every long job holds a LongJob for its whole
// length; the frame asks IsAnyRunning() before it closes, lets Windows log off or
// runs a command, and waits or refuses while the answer is yes.
#pragma once

class LongJob {
public:
    LongJob();
    ~LongJob();
    LongJob(const LongJob&) = delete;
    LongJob& operator=(const LongJob&) = delete;

    static bool IsAnyRunning();
};
