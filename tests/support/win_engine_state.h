// The engine's process-wide state between Windows-side tests.
//
// Every test of the Windows-side programs starts from the state a run of the
// program starts from, whatever the test before it did, and must leave
// nothing behind that a later test, or the program run whole, could trip
// over. win_test_main.cpp installs a listener that calls engine_state_reset
// before each test and engine_state_leftovers after it: a test that leaves
// something behind fails, naming what it left, and the state is reset.
#pragma once
#include <string>
#include <vector>

// Puts every process-wide variable of the engine that a run reads or
// changes back to its value at process start: no recovery point, no dialog,
// no run under way, no open files, no memory mode, an empty configuration
// block behind its marker, empty paths and texts, no password, a single-file
// archive. Open input and output files are closed, a box watcher still
// running is stopped and the thread's message queue is emptied. What
// start-up builds once and nothing changes afterwards (the window, the I/O
// buffers, the CRC table, the signatures, the message table) is kept.
void engine_state_reset();

// Records what engine_state_leftovers compares with: the current folder, the
// environment's TMP and TEMP, the names in the process's temporary folder,
// the thread's windows.
void engine_state_snapshot();

// What the test that ran since the last snapshot left behind: one line per
// leftover (a recovery point, a dialog handle, a run marked as under way,
// an open file, memory mode, a changed current folder or environment, files
// in the temporary folder, windows). Empty when it restored everything.
std::vector<std::string> engine_state_leftovers();

// Undoes what engine_state_leftovers finds outside the engine: the current
// folder, TMP and TEMP go back to their snapshot, new files and folders in
// the temporary folder are removed and new windows destroyed.
void engine_state_restore();

// The start-up resources that engine tests need without running start-up:
// the sliding window and the I/O buffers (allocated as start-up allocates
// them, when absent), the CRC table, the signatures and the message table
// (expanded once).
void engine_resources_ready();

// The process's own temporary folder (TMP and TEMP point there while the
// program runs), without a trailing separator.
const std::string &process_temp_folder();
