// What the core needs of the main dialog: its handle, whether the meter is
// shown, the control identifiers and the meter's private messages.
#pragma once
#include <windows.h>

enum {
  CTL_UNZIP = 1,
  CTL_CLOSE = 2,
  CTL_INTRO = 101,
  CTL_OVERWRITE = 102,
  CTL_OPTION_TEXT = 103,
  CTL_HELP = 104,
  CTL_FOLDER_LABEL = 105,
  CTL_FOLDER_EDIT = 106,
  CTL_STATUS = 109,
  CTL_OPTION_CHECK = 111,
  CTL_ABOUT = 112,
  CTL_RUN_ARCHIVER = 113,
  CTL_BROWSE = 115,
  CTL_METER = 201,
  CTL_PASSWORD_PROMPT = 401,
  CTL_PASSWORD_EDIT = 402
};

enum {
  METER_SET_RANGE = 0x0400,
  METER_GET_RANGE = 0x0401,
  METER_SET_POS = 0x0402,
  METER_GET_POS = 0x0403
};

extern HWND main_dialog;       // null until the main dialog exists
extern unsigned meter_shown;   // 1 while the meter stands in the status line's place
