// The dialog's own copy of one file group that a snap-in handed over with
// SNAPIN_GET_FILE_GROUP, taken before the group goes back to the snap-in.
//
// The record carries two bare pointers and no sizes, so the copy never reads past
// the memory the snap-in's texts lie in: a list that lacks its closing empty name
// ends where the readable memory ends, and a name cut there is left out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "outside/SnapinCallback.h"

struct FileGroupCopy {
    std::string folder;             // always ends with a backslash
    std::vector<std::string> files; // in list order
};

// False when the group lacks its folder or its file list (it then adds nothing), or
// when the folder's text does not end inside readable memory.
bool CopyFileGroup(const SnapinFileGroup& group, FileGroupCopy& copy);

// How many bytes from address on can be read without a fault (committed, readable
// pages), at most limit.
std::size_t ReadableBytes(const void* address, std::size_t limit);
