// What the main frame asks before it closes, lets Windows log off, runs a command or
// changes the group: whether the snap-ins or a long job are in the middle of
// something, and whether the snap-ins' changes are to be saved.
#pragma once

#include <windows.h>

#include <string>

class CSnapinMgr;

// A snap-in is inside one of its requests, or a long job runs (a copy, a drop, a
// mass change, a folder scan): the console can neither go away nor start anything
// else under them.
bool IsWorkRunning(CSnapinMgr& snapins);

// The save question, when a snap-in has changes (title is the box's caption); Yes
// saves them. False when the user cancelled.
bool AskToSaveSnapins(CSnapinMgr& snapins, HWND owner, const std::string& title);
