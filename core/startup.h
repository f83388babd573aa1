// The extractor's start-up work before any window exists, and its teardown
// after the main dialog has closed.
#pragma once

// Assembles the signatures, builds the CRC table, opens and checks the own
// file, allocates the window and the I/O buffers, expands the message table,
// asks for disk 1 of a multi-disk set, reads the text block and checks the
// end record. Returns only when all of that succeeded; every failure shows its
// box and ends through the recovery point. Needs own_path and a recovery point.
void initialise_extractor();
// Allocates input_buffer and output_buffer, zero-filled; does not test them.
void allocate_io_buffers();
// Frees the window and the buffers and closes the input and output files,
// each only when present; leaves every pointer and handle empty.
void release_io_resources();
// Puts the long form of the file name in place of the last component of
// path (room for 261 bytes). Leaves path unchanged when the file cannot be
// found or the long form would not fit.
void use_long_file_name(char *path);
