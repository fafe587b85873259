// Every computer name of the computer list, read through its enumeration.
#pragma once

#include <string>
#include <vector>

#include "complist/ComputerList.h"

// In the enumeration's order; false when the enumeration could not begin.
bool ReadComputerNames(IComputerList& list, std::vector<std::string>& names);
// In ascending byte order, with case; empty when the enumeration could not begin.
std::vector<std::string> SortedComputerNames(IComputerList& list);
