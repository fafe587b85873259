// Immediate execution of new remote operations: the thread-pool work procedure
// ImmediateExecutionWorker (declared with the queue it serves in ExecutionQueue.h)
// and the address rules it applies.
#pragma once

#include <windows.h>

#include <string>

#include "complist/ExecutionQueue.h"

// Longest host name or address the worker puts into a location.
inline constexpr size_t kMaxServerNameLength = 253;

// A host name or address that can stand between "WINSERVER:" and ":34348": letters,
// digits, '.', '-' and '_' only. A ':' would move the port, blanks and other
// characters would change how the location is read.
bool IsValidServerName(const std::string& name);

// The stored "IP Address" value is a blob: its text ends at the first NUL or at
// its size, whichever comes first. Empty when no valid server name is left.
std::string StoredServerName(const BYTE* data, long size);
