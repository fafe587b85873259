// Centres a dialog over its owner (the screen's work area when it has none).
#pragma once

#include <windows.h>

void CenterOnOwner(HWND dialog);
