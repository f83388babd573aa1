// The stream driver, the block header, stored blocks and the window drain.
#include "inflate/decoder_state.h"

uint8_t *sliding_window;  // allocated by the core at start-up

uint32_t bit_buffer;
uint16_t bit_count;
uint16_t window_position;
uint16_t input_byte;
uint8_t bytes_past_end;

int drain_window(uint32_t count) {
  const uint8_t *source = sliding_window;
  while (count != 0) {
    uint32_t piece = OUTPUT_BUFFER_SIZE - output_count;
    if (piece > count) piece = count;
    // Only a memory-mode caller's room can end before the buffer does: copy
    // what still fits and report bad data.
    const uint32_t room = static_cast<uint32_t>(output_limit - output_cursor);
    if (piece > room) {
      __builtin_memcpy(output_cursor, source, room);
      output_cursor += room;
      output_count += room;
      return 1;
    }
    __builtin_memcpy(output_cursor, source, piece);
    output_cursor += piece;
    source += piece;
    output_count += piece;
    if (output_count == OUTPUT_BUFFER_SIZE) flush_output_buffer();
    count -= piece;
  }
  return 0;
}

int32_t copy_stored_block() {
  uint32_t buffer = bit_buffer;
  uint32_t count = bit_count;
  uint32_t position = window_position;
  uint8_t *const window = sliding_window;

  drop_bits(&buffer, &count, count & 7);  // rest of the partly used byte
  if (!need_bits(&buffer, &count, 16)) return RESULT_BAD_DATA;
  const uint32_t length = buffer & 0xFFFF;
  drop_bits(&buffer, &count, 16);
  if (!need_bits(&buffer, &count, 16)) return RESULT_BAD_DATA;
  if (length != (~buffer & 0xFFFF)) return RESULT_BAD_DATA;
  drop_bits(&buffer, &count, 16);

  uint32_t left = length;
  while (left != 0) {
    // With no bits buffered, the bytes at input_cursor are the block's next
    // bytes: move as many as are there at once, as the byte-at-a-time input
    // would take them, up to the window's end.
    uint32_t run = static_cast<uint32_t>(input_available);
    if (count == 0 && run != 0) {
      if (run > left) run = left;
      if (run > WINDOW_SIZE - position) run = WINDOW_SIZE - position;
      __builtin_memcpy(window + position, input_cursor, run);
      input_cursor += run;
      input_available -= static_cast<int32_t>(run);
      input_byte = input_cursor[-1];
      position += run;
      left -= run;
    } else {
      if (!need_bits(&buffer, &count, 8)) return RESULT_BAD_DATA;
      window[position++] = static_cast<uint8_t>(buffer);
      drop_bits(&buffer, &count, 8);
      --left;
    }
    if (position == WINDOW_SIZE) {
      if (drain_window(WINDOW_SIZE)) return RESULT_BAD_DATA;
      position = 0;
    }
  }

  bit_buffer = buffer;
  bit_count = static_cast<uint16_t>(count);
  window_position = static_cast<uint16_t>(position);
  return RESULT_DONE;
}

int32_t decode_next_block(uint32_t *last_block) {
  uint32_t buffer = bit_buffer;
  uint32_t count = bit_count;
  if (!need_bits(&buffer, &count, 1)) return RESULT_BAD_DATA;
  *last_block = buffer & 1;
  drop_bits(&buffer, &count, 1);
  if (!need_bits(&buffer, &count, 2)) return RESULT_BAD_DATA;
  const uint32_t type = buffer & 3;
  drop_bits(&buffer, &count, 2);
  bit_buffer = buffer;
  bit_count = static_cast<uint16_t>(count);

  switch (type) {
    case 0:
      return copy_stored_block();
    case 1:
      return decode_fixed_block();
    case 2:
      return decode_dynamic_block();
    default:
      return RESULT_BAD_CODE;
  }
}

int decompress_deflate_stream() {
  window_position = 0;
  bit_count = 0;
  bit_buffer = 0;
  bytes_past_end = 0;
  uint32_t last_block = 0;
  do {
    const int32_t result = decode_next_block(&last_block);
    if (result != RESULT_DONE) return result;
  } while (last_block == 0);
  if (drain_window(window_position)) return RESULT_BAD_DATA;
  return RESULT_DONE;
}
