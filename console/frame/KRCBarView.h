// The side bar window of the main frame.
#pragma once

#include "console/frame/KRCBarImpl.h"

class CKRCBarView : public CKRCBarImpl {};
