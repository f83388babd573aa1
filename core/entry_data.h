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

void check_write_and_poll(int32_t written);
void extract_entry_data();
