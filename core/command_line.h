// The command line: the argument text after the program name, and its
// switches: "-info", and AUTO or NOAUTO with an optional destination folder.
#pragma once
#include <stdint.h>

// The argument text of a command line: what follows the program name. A name
// that begins with a double quote ends at the closing quote, else at the
// first blank; only that one character is skipped after it. A line that is
// only the name, or empty, gives an empty text (the line's terminator).
char *argument_text(char *line);
// 1 when "-info" occurs anywhere in the argument text (case-sensitive, also
// inside another word).
int has_info_switch(const char *arguments);
// Applies the first switch of the argument text: NOAUTO clears auto_mode;
// AUTO sets it and takes a folder that follows into unzip_folder (at most 260
// characters; in double quotes, or the rest of the text). Upper-cases the
// switch's word in place.
void parse_command_line(char *arguments);

extern uint32_t auto_mode;  // 1: the dialog presses Unzip itself and closes after success
