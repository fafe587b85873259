// The program's one main frame, made on first use over its snap-in host and helper
// (ProgramSnapins.h), and the start-up steps of the application object that reach
// them. The frame is the container here: the sites it answers (SnapinHostSite,
// ComputerMgrSite) are declared by the children that need them.
#pragma once

class CVOSFrameWnd;
class StartupSteps;

CVOSFrameWnd& TheMainFrame();
// Handed to theApp before it runs.
StartupSteps& TheStartupSteps();
