// What the main frame asks before it closes, lets Windows log off or changes the
// group: whether the snap-ins' changes are to be saved.
#pragma once

#include <windows.h>

#include <string>

class CSnapinMgr;

// The save question, when a snap-in has changes (title is the box's caption); Yes
// saves them. False when the user cancelled.
bool AskToSaveSnapins(CSnapinMgr& snapins, HWND owner, const std::string& title);
