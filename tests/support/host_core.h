// Host-side stand-ins for the core's byte source, output flush, recovery
// point and block allocator, with controls for the tests, the fuzz target and
// the benchmark. Output flushed outside memory mode collects in host_output.
#pragma once
#include <setjmp.h>
#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

// Everything flushed (outside memory mode) since host_reset_output.
extern std::vector<uint8_t> host_output;
extern uint32_t host_flush_count;
// When false, flushes only reset the output buffer (benchmark).
extern bool host_collect_output;
// When true, flushes also run crc32_update over the buffer, as the core's do.
extern bool host_crc_output;

// Serves data through refill_input_buffer in reads of at most read_size
// (1 to 2048) bytes; memory mode off; input_available 0.
void host_set_input(const uint8_t *data, size_t size, uint32_t read_size);
// Memory mode: the byte source serves data directly.
void host_set_memory_input(const uint8_t *data, size_t size);
// Number of refill_input_buffer calls that answered with the end of the data.
extern uint32_t host_end_answers;

// Output to the output buffer: output_cursor = output_buffer,
// output_count = 0, output_limit = its end; host_output cleared.
void host_reset_output();
// Memory-mode output into room bytes at destination.
void host_set_memory_output(uint8_t *destination, size_t room);

// Allocator bookkeeping. A negative fail_at never fails; otherwise the
// allocation with that number (0 = the next one) returns null.
extern int32_t host_live_blocks;
extern int64_t host_allocations;
extern uint64_t host_allocated_bytes;  // total size of all allocations made
void host_fail_allocation(int64_t fail_at);

// fatal_error and recover jump to recovery_point when it is set, else abort.
extern std::string host_fatal_text;
extern int host_fatal_count;

// Runs work with a recovery point of its own armed: true when work left
// through it (fatal_error or recover), false when it returned.
bool host_leaves_through_recovery(const std::function<void()> &work);

// Allocates the sliding window once (zero-filled) and the core's buffers.
void host_init();

// Decodes data as the entry extractor does: the result of the stream, the
// output (full flushed buffers plus the last partial one) in *out.
int host_inflate(const uint8_t *data, size_t size, std::vector<uint8_t> *out,
                 uint32_t read_size = 2048);
// Decodes data in memory mode into room bytes at destination; *written is the
// number of bytes the output advanced.
int host_inflate_memory(const uint8_t *data, size_t size, uint8_t *destination, size_t room,
                        size_t *written);
