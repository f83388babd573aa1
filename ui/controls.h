// The control identifiers of the two dialog templates. The status line and
// the meter, which the core updates too, are declared with the core's needs.
#pragma once
#include "core/dialog_link.h"

enum {
  CTL_UNZIP = 1,  // IDOK: Enter presses it while it is the default button
  CTL_CLOSE = 2,  // IDCANCEL: Esc and the caption's close button
  CTL_INTRO = 101,
  CTL_OVERWRITE = 102,
  CTL_OPTION_TEXT = 103,
  CTL_HELP = 104,
  CTL_FOLDER_LABEL = 105,
  CTL_FOLDER_EDIT = 106,
  CTL_OPTION_CHECK = 111,
  CTL_ABOUT = 112,
  CTL_RUN_ARCHIVER = 113,
  CTL_BROWSE = 115,
  CTL_PASSWORD_PROMPT = 401,
  CTL_PASSWORD_EDIT = 402
};
