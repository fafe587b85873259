#include "ui/commandbar/CommandBarLocks.h"

namespace ui {

// Function-local statics: built on first use, so no user depends on the order in
// which the program's globals are constructed.
CModuleLock& StaticDataLock()
{
    static CModuleLock lock;
    return lock;
}

CModuleLock& WindowCreationLock()
{
    static CModuleLock lock;
    return lock;
}

} // namespace ui
