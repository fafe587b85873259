// Where the main frame stood when it was last closed, kept per user: "MainPos2" holds
// its whole placement and "SplitPos" the splitter's position; "MainPos", a rectangle,
// is read where no placement was kept.
#pragma once

#include <windows.h>

class CVOSApp;
class ConsoleServices;

// Puts the frame where it was kept; never minimised, never off every screen.
void RestoreFramePlacement(CVOSApp& app, HWND frame);
// The kept position of the splitter; a third of the client's width without one.
int KeptSplitterPosition(ConsoleServices& console, int clientWidth);
void KeepFramePlacement(ConsoleServices& console, HWND frame, int splitterPosition);
