// Entry data: the byte source's refill, the output flush, the write check
// and the extraction of one file entry; the progress counts.
#pragma once
#include <stdint.h>

#include "core/byte_source.h"
#include "core/output_buffer.h"

enum : uint32_t { METER_STEP = 65536 };

extern uint32_t bytes_done;          // bytes of full output buffers this run
extern uint32_t bytes_at_last_step;  // bytes_done when the meter last moved
extern uint32_t files_unzipped;      // file entries written this run

// The meter position for bytes_done: per cent of cfg_total_size, 0 when the
// total is 0, never above 100.
uint16_t meter_position();

// After a write of output_count bytes whose result was written: a short or
// failed write ends through the recovery point (message 35); then the message
// pump runs, and Yes at "Abort unzip operation?" ends through it too
// (RECOVER_FAILED, no further box).
void check_write_and_poll(int32_t written);
// Extracts the current file entry (entry_header, output_path; the input at
// its data): creates the file, copies or decodes the data, writes, sets the
// times, closes the file and compares the CRC. Every failure (messages 28,
// 29, 30, 35, 36, the abort question) ends through the recovery point.
void extract_entry_data();
