// The text of an operation's status in the operations view.
#pragma once

#include <string>

std::string GetOperationStatusText(long status);
