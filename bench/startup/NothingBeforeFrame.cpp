// The bare program: nothing comes before its frame.
#include "bench/startup/BeforeFrame.h"

void BeforeFrame()
{
}
