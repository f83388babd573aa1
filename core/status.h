// The status line and the message pump that runs during an extraction.
#pragma once
#include <windows.h>

enum { UNZIPPING_TEXT_SIZE = 211 };  // "Unzipping " + a 200-byte name + NUL

extern HCURSOR wait_cursor;
extern HCURSOR arrow_cursor;

void set_cursor(HCURSOR cursor);
char *format_unzipping_text(char *text);
void show_unzipping_status();
int poll_abort_request();
