// A computer-list host whose data folder is a fixed text, for tests and benchmarks
// that open the store over a folder of their own. The text is handed over exactly as
// given (a folder usually ends in '\'; the store glues the file name to it).
#pragma once

#include <windows.h>

#include <string>

#include "complist/ComputerList.h"

namespace vos_test {

class DataFolderHost final : public IComputerListHost {
public:
    explicit DataFolderHost(std::string folder) : folder_(std::move(folder)) {}

    // A folder that does not fit is refused rather than cut short.
    HRESULT GetDataFolder(char* buffer, long size) override
    {
        if (static_cast<long>(folder_.size()) >= size)
            return E_INVALIDARG;
        lstrcpynA(buffer, folder_.c_str(), size);
        return S_OK;
    }

private:
    std::string folder_;
};

} // namespace vos_test
