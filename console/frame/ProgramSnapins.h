// The program's one snap-in host and the helper it hands the snap-ins. The one frame
// and the start-up steps are built over them (MainFrameInstance); the frame's
// commands are handed them in their targets.
#pragma once

class CSnapinMgr;
class CVOSHelper;

CSnapinMgr& TheSnapinMgr();
CVOSHelper& TheVOSHelper();
