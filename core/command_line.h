// The command-line switches: "-info", and AUTO or NOAUTO with an optional
// destination folder.
#pragma once
#include <stdint.h>

// 1 when "-info" occurs anywhere in the argument text (case-sensitive, also
// inside another word).
int has_info_switch(const char *arguments);
// Applies the first switch of the argument text: NOAUTO clears auto_mode;
// AUTO sets it and takes a folder that follows into unzip_folder (at most 260
// characters; in double quotes, or the rest of the text). Upper-cases the
// switch's word in place.
void parse_command_line(char *arguments);

extern uint32_t auto_mode;  // 1: the dialog presses Unzip itself and closes after success
