// What the main frame asks before it closes, lets Windows log off or changes the
// group: whether the snap-ins or a file copy are in the middle of something, and
// whether the snap-ins' changes are to be saved.
#pragma once

#include <windows.h>

#include <string>

class CSnapinMgr;

// A snap-in is inside one of its requests, or a file copy runs: the console cannot
// go away under them.
bool IsSnapinWorkRunning(CSnapinMgr& snapins);

// The save question, when a snap-in has changes (title is the box's caption); Yes
// saves them. False when the user cancelled.
bool AskToSaveSnapins(CSnapinMgr& snapins, HWND owner, const std::string& title);
