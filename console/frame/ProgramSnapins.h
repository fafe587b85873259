// The program's one snap-in host and the helper it hands the snap-ins. The frame is
// built over them, and the menu's commands that open windows of their own reach them
// here rather than through the frame.
#pragma once

class CSnapinMgr;
class CVOSHelper;

CSnapinMgr& TheSnapinMgr();
CVOSHelper& TheVOSHelper();
