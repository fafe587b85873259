/*
 * Holds the program's single snap-in host and helper, each made on first call and kept until the
 * program exits.
 */
#include "console/frame/ProgramSnapins.h"

#include "console/snapins/SnapinMgr.h"
#include "console/snapins/VOSHelper.h"

CSnapinMgr& TheSnapinMgr()
{
    static CSnapinMgr snapins;
    return snapins;
}

CVOSHelper& TheVOSHelper()
{
    static CVOSHelper helper;
    return helper;
}
