// The program's main frame over its snap-in host and helper (ProgramSnapins.h), and
// the start-up steps of the application object that reach them.
#pragma once

class CVOSFrameWnd;
class StartupSteps;

CVOSFrameWnd& TheMainFrame();
// Handed to theApp before it runs.
StartupSteps& TheStartupSteps();
