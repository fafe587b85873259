/*
 * Reads every computer name through the list's enumeration into a fixed buffer and appends each to
 * names after whatever the vector already holds.
 */
#include "console/computers/ComputerNames.h"

#include <algorithm>

namespace {

constexpr long kNameBufferSize = 260;

} // namespace

HRESULT ReadComputerNames(IComputerList& list, std::vector<std::string>& names)
{
    long handle = 0;
    const HRESULT begun = list.BeginComputers(&handle);
    if (FAILED(begun))
        return begun;
    char name[kNameBufferSize] = "";
    // A failing FirstComputer or NextComputer only ends the loop; the function still returns S_OK.
    for (HRESULT hr = list.FirstComputer(handle, name, kNameBufferSize); SUCCEEDED(hr);
         hr = list.NextComputer(handle, name, kNameBufferSize)) {
        // A name filling all 260 bytes is cut at the last one, so no read runs past the buffer.
        name[kNameBufferSize - 1] = '\0';
        names.emplace_back(name);
    }
    list.EndComputers(handle);
    return S_OK;
}

HRESULT SortedComputerNames(IComputerList& list, std::vector<std::string>& names)
{
    const HRESULT read = ReadComputerNames(list, names);
    std::sort(names.begin(), names.end());
    return read;
}
