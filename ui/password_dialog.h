// The password dialog, shown before a run when the archive needs a password.
#pragma once
#include <stdint.h>
#include <windows.h>

// 1 to go on with the Unzip command (no password needed, or one was typed),
// 0 when the user cancelled or no dialog could be shown. Ends the program
// through fatal_error when there is no memory for the template.
uint8_t ask_password(HWND owner);
INT_PTR CALLBACK password_dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
