// The Help text and starting the full archiver on the self-extracting file.
#pragma once

// Shows the help text, naming the program's own file, in a box.
void show_help();
// 1 when the full archiver was started, else 0 (message 27 shown when it is
// not found or Shift is held).
int run_full_archiver();
