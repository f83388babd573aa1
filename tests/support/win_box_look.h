// What a message box shows besides its text, as one line: its buttons from
// left to right, the one that Enter presses, and its icon, for instance
// "Yes No, Enter: No, icon: question".
#pragma once
#include <windows.h>

#include <string>

// The line for a box on the screen, of this process or another one.
std::string box_look(HWND box);
// The line for a box that MessageBox shows with these flags.
std::string box_look_of(UINT flags);
