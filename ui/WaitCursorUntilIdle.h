// The wait cursor over work that may block the thread for seconds where no scope
// encloses it, such as each call of a store that waits out another program's lock:
// shown at the first such call and put back once the thread's message loop is idle
// again, so that thousands of calls in one go cost one change of cursor, not a
// round trip to the window server each.
#pragma once

namespace ui {

// Shows the wait cursor, unless this thread shows it already, until the thread's
// loop next finds no message waiting; then the cursor it replaced comes back (the
// arrow when there was none).
void showWaitCursorUntilIdle();

} // namespace ui
