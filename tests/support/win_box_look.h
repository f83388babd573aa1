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
// The control of the box that a key typed now goes to. A box that another
// window has pushed back has no focus: it is brought to the front first, as
// a click on it would, which gives the focus back to its default button.
HWND box_keyboard_focus(HWND box);
