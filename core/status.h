// The status line and the message pump that runs during an extraction.
#pragma once
#include <windows.h>

enum { UNZIPPING_TEXT_SIZE = 211 };  // "Unzipping " + a 200-byte name + NUL

extern HCURSOR wait_cursor;
extern HCURSOR arrow_cursor;

// SetCursor(cursor).
void set_cursor(HCURSOR cursor);
// Message 34 with the file-name part of current_output_name into text (room
// for UNZIPPING_TEXT_SIZE bytes); returns text.
char *format_unzipping_text(char *text);
// Puts the "Unzipping" text into the status line unless the meter is shown.
void show_unzipping_status();
// Takes the queued messages until the queue is empty or a key press or left
// click on the dialog or one of its windows asks "Abort unzip operation?":
// 1 for Yes, else 0. Never ends through the recovery point itself.
int poll_abort_request();
