// An execution environment for store tests that must not reach any computer: it
// counts the runs submitted and runs each at once on the caller's thread, and every
// send answers E_NOTIMPL, which ends an entry without writing anything back.
#pragma once

#include "complist/ExecutionQueue.h"

class CountingEnvironment : public ExecutionEnvironment {
public:
    bool Submit(LPTHREAD_START_ROUTINE run, void* context) override
    {
        ++submitted;
        run(context);
        return true;
    }
    HRESULT CreateFileObjects(IFileObjects**) override { return E_NOTIMPL; }
    int submitted = 0;
};
