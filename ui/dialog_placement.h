// Placement shared by both dialogs.
#pragma once
#include <windows.h>

// Centres window on the screen without resizing or activating it; the
// remainder of the halving is dropped toward zero.
void centre_on_screen(HWND window);
