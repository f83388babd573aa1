// Host definitions of what the decoder takes from the core.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/block_memory.h"
#include "core/byte_source.h"
#include "core/crc32.h"
#include "core/output_buffer.h"
#include "core/recovery.h"
#include "inflate/inflate.h"
#include "tests/support/host_core.h"

// Fixed storage stands behind the buffer pointers, so the decoder's input and output work without
// any allocation; the pointers start aimed at it, as host_reset_output leaves them.
static uint8_t input_storage[INPUT_BUFFER_ALLOCATION];
static uint8_t output_storage[OUTPUT_BUFFER_ALLOCATION];

uint8_t *input_buffer = input_storage;
const uint8_t *input_cursor;
int32_t input_available;
uint32_t memory_mode;

uint8_t *output_buffer = output_storage;
uint8_t *output_cursor = output_storage;
uint32_t output_count;
uint8_t *output_limit = output_storage + OUTPUT_BUFFER_SIZE;

jmp_buf *recovery_point;

const char message_title[] = "Self-Extractor";
const char header_corrupt_text[] = "header corrupt";
const char not_enough_memory_text[] = "not enough memory";
const char no_memory_for_resources_text[] = "no memory for resources";

std::vector<uint8_t> host_output;
uint32_t host_flush_count;
bool host_collect_output = true;
bool host_crc_output = false;
uint32_t host_end_answers;
int32_t host_live_blocks;
int64_t host_allocations;
uint64_t host_allocated_bytes;
std::string host_fatal_text;
int host_fatal_count;

// The unread rest of the data given to host_set_input, served in pieces of at most
// source_read_size bytes; a fail_allocation_at of -1 means no allocation is set to fail.
static const uint8_t *source_data;
static size_t source_left;
static uint32_t source_read_size = INPUT_BUFFER_SIZE;
static int64_t fail_allocation_at = -1;

void host_set_input(const uint8_t *data, size_t size, uint32_t read_size) {
  source_data = data;
  source_left = size;
  source_read_size = read_size;
  memory_mode = 0;
  input_cursor = input_buffer;
  input_available = 0;
  host_end_answers = 0;
}

void host_set_memory_input(const uint8_t *data, size_t size) {
  source_data = nullptr;
  source_left = 0;
  memory_mode = 1;
  input_cursor = data;
  input_available = static_cast<int32_t>(size);
  host_end_answers = 0;
}

// Copies the next piece into input_buffer and points input_cursor at it, returning its length;
// input_available is left to the caller. For 5000 bytes read 2048 at a time the answers are 2048,
// 2048, 904, then 0 on every later call, each 0 counted in host_end_answers. In memory mode
// source_left is 0, so every call answers the end.
uint32_t refill_input_buffer() {
  size_t n = source_left < source_read_size ? source_left : source_read_size;
  if (n == 0) {
    ++host_end_answers;
    return 0;
  }
  memcpy(input_buffer, source_data, n);
  source_data += n;
  source_left -= n;
  input_cursor = input_buffer;
  return static_cast<uint32_t>(n);
}

void host_reset_output() {
  memory_mode = 0;
  output_cursor = output_buffer;
  output_count = 0;
  output_limit = output_buffer + OUTPUT_BUFFER_SIZE;
  host_output.clear();
  host_flush_count = 0;
}

// Leaves memory_mode alone: host_set_memory_input is what turns it on, and host_reset_output would
// turn it off again.
void host_set_memory_output(uint8_t *destination, size_t room) {
  output_cursor = destination;
  output_count = 0;
  output_limit = destination + room;
  host_flush_count = 0;
}

// Outside memory mode a flush always takes a whole OUTPUT_BUFFER_SIZE bytes, whatever output_count
// says, and rewinds the cursor. In memory mode the cursor stays where it is, so output goes on at
// the destination and only the count restarts.
void flush_output_buffer() {
  ++host_flush_count;
  if (!memory_mode) {
    if (host_crc_output) crc32_update(output_buffer, OUTPUT_BUFFER_SIZE);
    if (host_collect_output) {
      host_output.insert(host_output.end(), output_buffer, output_buffer + OUTPUT_BUFFER_SIZE);
    }
    output_cursor = output_buffer;
  }
  output_count = 0;
}

void host_fail_allocation(int64_t fail_at) {
  // The number is relative to the allocations made so far: with host_allocations at 7, a fail_at
  // of 2 makes allocation 9 fail.
  fail_allocation_at = fail_at < 0 ? -1 : host_allocations + fail_at;
}

void *allocate_zeroed_block(uint32_t size) {
  // A refused allocation still counts in host_allocations but not in the live blocks or bytes, and
  // it disarms the setting, so exactly one call fails.
  if (fail_allocation_at >= 0 && host_allocations == fail_allocation_at) {
    fail_allocation_at = -1;
    ++host_allocations;
    return nullptr;
  }
  ++host_allocations;
  void *block = calloc(1, size);
  if (block != nullptr) {
    ++host_live_blocks;
    host_allocated_bytes += size;
  }
  return block;
}

void free_block(void *block) {
  if (block == nullptr) return;
  --host_live_blocks;
  free(block);
}

[[noreturn]] void recover(int code) {
  if (recovery_point == nullptr) {
    fprintf(stderr, "recover(%d) without a recovery point\n", code);
    abort();
  }
  longjmp(*recovery_point, code);
}

[[noreturn]] void fatal_error(const char *text) {
  host_fatal_text = text;
  ++host_fatal_count;
  recover(RECOVER_FAILED);
}

// The outer point is saved and put back on both exits, so calls can nest and a later recover never
// jumps into this finished frame.
bool host_leaves_through_recovery(const std::function<void()> &work) {
  jmp_buf point;
  jmp_buf *const outer = recovery_point;
  recovery_point = &point;
  if (setjmp(point) == 0) {
    work();
    recovery_point = outer;
    return false;
  }
  recovery_point = outer;
  return true;
}

[[noreturn]] void fatal_header_corrupt() {
  fatal_error(header_corrupt_text);
}

[[noreturn]] void fatal_read_error(int32_t code) {
  (void)code;
  fatal_error("read error");
}

[[noreturn]] void abort_extraction() {
  recover(RECOVER_FAILED);
}

void host_init() {
  // The window is allocated once per process and never freed here, so later decodes reuse it.
  if (sliding_window == nullptr) {
    sliding_window = static_cast<uint8_t *>(calloc(1, WINDOW_ALLOCATION));
  }
}

int host_inflate(const uint8_t *data, size_t size, std::vector<uint8_t> *out, uint32_t read_size) {
  host_init();
  host_reset_output();
  host_set_input(data, size, read_size);
  const int result = decompress_deflate_stream();
  if (out != nullptr) {
    *out = host_output;
    out->insert(out->end(), output_buffer, output_buffer + output_count);
  }
  return result;
}

int host_inflate_memory(const uint8_t *data, size_t size, uint8_t *destination, size_t room,
                        size_t *written) {
  host_init();
  host_set_memory_input(data, size);
  host_set_memory_output(destination, room);
  const int result = decompress_deflate_stream();
  // Measured from the cursor because memory-mode flushes reset output_count; memory_mode is then
  // cleared so later host_inflate calls read through refill_input_buffer.
  if (written != nullptr) *written = static_cast<size_t>(output_cursor - destination);
  memory_mode = 0;
  return result;
}
