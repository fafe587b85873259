// What the Group Manager and its dialogs need from the console, handed in by whoever
// opens them (the main frame's command, or a test).
#pragma once

#include <functional>
#include <string>
#include <vector>

class IFileObjects;
struct IPrivilegeObject;

struct GroupManagerContext {
    // The console's servers; the file-objects object hands out the group manager,
    // the storage and the computer list, none of which is ever released here.
    IFileObjects* fileObjects = nullptr;
    IPrivilegeObject* privileges = nullptr;
    // Caption of the window's messages: the console's title.
    std::string title;
    // Every settings-file name of every loaded snap-in, in load order.
    std::function<std::vector<std::string>()> fileSpecs;
    // One information line of the console's log.
    std::function<void(const char*)> log;
};
