// Entries to the windows of their own that the main frame's menu opens. Each window
// brings its own run here; until it exists, its command does nothing.
#include "console/frame/FrameCommands.h"

void RunGroupManagerWindow(HWND, HWND) {}
void RunExportWindow(HWND, HWND) {}
void RunImportWindow(HWND, HWND) {}
void RunStorageSettingsWindow(HWND, HWND) {}
void RunReplicationWindow(HWND, HWND) {}
void ShowComputerManagerWindow(HWND) {}
void RunAboutBox(HWND, HWND) {}
void RunCurrentUserWindow(HWND, HWND) {}
