// A stand-in for the main dialog that runs an extraction the way the Unzip
// command does: from the command handler of a real modal dialog, on the same
// thread, with the main routine's recovery point empty (as while its dialog
// runs) and main_dialog set. It has a status line (control 109) that records
// every text it receives and a meter (control 201) that records every
// position it receives, so that a test sees what a user sees during a run.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

struct stand_in_options {
  std::vector<int> answers;  // buttons pressed at the boxes of the run, in order
  uint32_t meter_shown = 0;  // whether the meter stands in the status line's place
  // Posts a key press to the dialog's Unzip button when the meter receives
  // its first position, so that it is queued while a large entry is written.
  bool key_at_first_meter_step = false;
};

struct stand_in_run {
  int result = -1;                        // run_extraction's result
  std::vector<std::string> boxes;         // texts of the boxes shown during the run
  std::vector<void *> box_owners;         // the owner window of each box
  void *dialog = nullptr;                 // the stand-in dialog's window
  std::vector<int> meter_positions;       // positions the meter received, in order
  std::vector<std::string> status_texts;  // texts the status line received, in order
  std::string status_after;               // the status line's text after the run
  bool recovery_point_restored = false;   // the point before the run was active again after it
  bool returned_to_dialog = false;        // the handler went on after run_extraction
};

// Shows the stand-in dialog, runs run_extraction from its Unzip command once
// (after zeroing the progress counts, as the Unzip command does), closes the
// dialog and reports. The engine must be set up for the run (the extractor
// fixture's extractor_start).
stand_in_run run_in_stand_in_dialog(const stand_in_options &options);
