// The console's forwarding computer list (console/app/ForwardingComputerList.h),
// over which a test overrides the calls whose answers it needs to change, and a
// file-objects object that hands out such a list.
#pragma once

#include "complist/ComputerList.h"
#include "console/app/ForwardingComputerList.h"
#include "tests/support/FileObjectsWithoutGroups.h"

namespace computers_test {

using ::ForwardingComputerList;

// A file-objects object that hands out the test's computer list and nothing else.
class FilesHandingOut : public admin_test::FileObjectsWithoutGroups {
public:
    explicit FilesHandingOut(IComputerList& list) : m_list(list) {}
    HRESULT STDMETHODCALLTYPE GetComputerList(IComputerList** list) override
    {
        *list = &m_list;
        return S_OK;
    }

private:
    IComputerList& m_list;
};

} // namespace computers_test
