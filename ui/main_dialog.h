// The main dialog: destination folder, overwrite choice and the commands
// Unzip, Run, Close, About, Help and Browse.
#pragma once
#include <windows.h>

INT_PTR CALLBACK main_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
