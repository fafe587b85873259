#include "console/app/LongJob.h"

#include <atomic>

namespace {

// Jobs start on the main thread, but a job may hand its work to a thread of its own
// and the frame may ask from a message that another thread sent.
std::atomic<int> g_runningJobs{0};

} // namespace

LongJob::LongJob()
{
    ++g_runningJobs;
}

LongJob::~LongJob()
{
    --g_runningJobs;
}

bool LongJob::IsAnyRunning()
{
    return g_runningJobs.load() > 0;
}
