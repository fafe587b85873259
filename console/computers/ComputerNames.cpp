#include "console/computers/ComputerNames.h"

#include <algorithm>

namespace {

constexpr long kNameBufferSize = 260;

} // namespace

bool ReadComputerNames(IComputerList& list, std::vector<std::string>& names)
{
    long handle = 0;
    if (FAILED(list.BeginComputers(&handle)))
        return false;
    char name[kNameBufferSize] = "";
    for (HRESULT hr = list.FirstComputer(handle, name, kNameBufferSize); SUCCEEDED(hr);
         hr = list.NextComputer(handle, name, kNameBufferSize)) {
        name[kNameBufferSize - 1] = '\0';
        names.emplace_back(name);
    }
    list.EndComputers(handle);
    return true;
}

std::vector<std::string> SortedComputerNames(IComputerList& list)
{
    std::vector<std::string> names;
    ReadComputerNames(list, names);
    std::sort(names.begin(), names.end());
    return names;
}
