// The console's one rule for a window that takes commands (the main frame, the
// Computer Manager, the Group Manager, the export and import windows, About and File
// Versions): it runs none while a long job runs or a modal window is up above it,
// however the command arrives (toolbar, menu, accelerator, context menu, a click
// queued before the question appeared, another program's message). So one click is
// one command, and a question is always answered about what it showed.
#pragma once

// level: how many modal windows were up when the window took over, its own included
// (ui::Dialog::level(); 0 for the main frame and its MDI children).
bool IsCommandHeld(int level);
