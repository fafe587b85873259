// What exports that were killed part way left in a folder: their hidden private
// folders, each empty or holding temporaries, one of which may be a half-copied
// settings file (a console-user file holds password hashes). The next export into
// that folder takes them away, and nothing else: only a folder whose name, marks
// and content are all plainly an export's own, never one an export still running
// holds, never anything a link would lead to.
#pragma once

#include <string>

#include "handles/WinHandles.h"

// folder: with its final backslash.
void RemoveLeftoverFolders(const std::string& folder);

// Opens an export's own private folder (path without its final backslash) for as
// long as the export runs: RemoveLeftoverFolders, in this console or another, leaves
// a folder so held. Empty when the folder cannot be opened.
handles::FileHandle HoldPrivateFolder(const std::string& path);
