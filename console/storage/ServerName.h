#pragma once
// Checks the name of a central server typed by the user before any connection is
// tried: a dotted IPv4 address, a computer name of at most 15 characters or a
// dotted DNS name, each with an optional ":port".

#include <windows.h>

// S_OK when the name, without surrounding white space, has one of the three forms;
// E_FAIL when it is empty or has none; E_INVALIDARG for a null pointer or a pattern
// the regular-expression library refuses; E_OUTOFMEMORY when memory ran out.
HRESULT ValidateServerName(const char* name);
