// Every computer name of the computer list, read through its enumeration.
#pragma once

#include <string>
#include <vector>

#include "complist/ComputerList.h"

// In the enumeration's order; the failure when the enumeration could not begin.
HRESULT ReadComputerNames(IComputerList& list, std::vector<std::string>& names);
// In ascending byte order, with case; the failure when the enumeration could not begin.
HRESULT SortedComputerNames(IComputerList& list, std::vector<std::string>& names);
