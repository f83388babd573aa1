// Entry data: the byte source's refill from the archive file, the output
// flush with progress, CRC-32 and write, the write check with the message
// pump, and the extraction of one file entry.
#include "core/entry_data.h"

#include <windows.h>

#include "core/archive_walk.h"
#include "core/config_block.h"
#include "core/crc32.h"
#include "core/crypt.h"
#include "core/message_buffer.h"
#include "core/messages.h"
#include "core/output_files.h"
#include "core/recovery.h"
#include "core/status.h"
#include "core/volumes.h"
#include "inflate/inflate.h"
#include "core/dialog_link.h"

enum { MSG_UNSUPPORTED_METHOD = 29, MSG_BAD_CRC = 30, MSG_WRITE_FAILED = 35 };
enum { METHOD_STORED = 0, METHOD_DEFLATE = 8 };
static const uint32_t READ_FAILED = 0xFFFFFFFFu;  // _lread's answer to an error

uint8_t *input_buffer;
const uint8_t *input_cursor;
int32_t input_available;
uint32_t memory_mode;

uint8_t *output_buffer;
uint8_t *output_cursor;
uint32_t output_count;
uint8_t *output_limit;

uint32_t bytes_done;
uint32_t bytes_at_last_step;
uint32_t files_unzipped;

uint32_t refill_input_buffer() {
  const uint32_t left = entry_header.compressed_size;
  if (left == 0) {
    input_available = 0;
    return 0;
  }
  const uint32_t wanted = left < INPUT_BUFFER_SIZE ? left : uint32_t{INPUT_BUFFER_SIZE};
  uint32_t n = _lread(input_file, input_buffer, wanted);
  if (!multi_disk_set || n == READ_FAILED) {
    if (n != wanted) fatal_read_error(READ_ERR_DATA);
  } else if (n < wanted) {
    // The disk's file ended inside the data: the rest follows on the next
    // disk. Bytes already read are this refill; none read, read there.
    switch_to_disk(static_cast<uint16_t>(current_disk + 1), disks_named_exe);
    if (n == 0) {
      n = _lread(input_file, input_buffer, wanted);
      if (n == READ_FAILED) fatal_read_error(READ_ERR_DATA);
      if (n == 0) {
        entry_header.compressed_size = 0;
        input_available = 0;
        return 0;
      }
    }
  }
  entry_header.compressed_size = left - n;
  input_cursor = input_buffer;
  if (entry_encrypted) {
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t plain = static_cast<uint8_t>(input_buffer[i] ^ crypt_stream_byte());
      crypt_update_keys(plain);
      input_buffer[i] = plain;
    }
  }
  input_available = static_cast<int32_t>(n);
  return n;
}

// The next decimal digit of remainder / total (remainder below total), and
// the remainder's new value: ten times it, modulo total. Done in 32 bits, so
// the stub needs no 64-bit division routines.
static uint32_t next_digit(uint32_t *remainder, uint32_t total) {
  const uint32_t r = *remainder;
  uint32_t product = r;
  uint32_t digit = 0;
  for (int i = 1; i < 10; ++i) {
    if (product >= total - r) {
      product -= total - r;
      ++digit;
    } else {
      product += r;
    }
  }
  *remainder = product;
  return digit;
}

uint16_t meter_position() {
  const uint32_t total = config_block.cfg_total_size;
  if (total == 0) return 0;
  if (bytes_done >= total) return 100;
  // floor(bytes_done * 100 / total) by long division, one digit at a time.
  uint32_t remainder = bytes_done;
  const uint32_t tens = next_digit(&remainder, total);
  return static_cast<uint16_t>(tens * 10 + next_digit(&remainder, total));
}

// Moves the meter to the current share and repaints it at once.
static void step_meter() {
  if (meter_shown) {
    SendDlgItemMessageA(main_dialog, CTL_METER, METER_SET_POS, meter_position(), 0);
  }
  const HWND meter = GetDlgItem(main_dialog, CTL_METER);
  if (meter != nullptr) InvalidateRect(meter, nullptr, FALSE);
  UpdateWindow(main_dialog);
}

void flush_output_buffer() {
  if (memory_mode) {
    // The expansion runs on contiguously in the caller's destination.
    output_count = 0;
    return;
  }
  bytes_done += output_count;
  if (bytes_done - bytes_at_last_step >= METER_STEP) {
    bytes_at_last_step = bytes_done;
    step_meter();
  }
  crc32_update(output_buffer, output_count);
  const int32_t written = static_cast<int32_t>(
      _lwrite(output_file, reinterpret_cast<LPCCH>(output_buffer), output_count));
  check_write_and_poll(written);
  output_cursor = output_buffer;
  output_count = 0;
}

void check_write_and_poll(int32_t written) {
  if (written == -1 || static_cast<uint32_t>(written) != output_count) {
    format_text(message_buffer, MESSAGE_BUFFER_SIZE, message_text(MSG_WRITE_FAILED),
                current_output_name);
    fatal_error(message_buffer);
  }
  if (poll_abort_request() == 1) recover(RECOVER_FAILED);
}

// Copies a stored entry's data from the byte source into the output.
static void copy_stored_data() {
  uint16_t cell;
  while (next_input_byte(&cell) != 0) {
    *output_cursor++ = static_cast<uint8_t>(cell);
    if (++output_count == OUTPUT_BUFFER_SIZE) flush_output_buffer();
  }
}

void extract_entry_data() {
  crc32_register = 0xFFFFFFFFu;
  input_available = 0;
  output_count = 0;
  output_cursor = output_buffer;
  output_limit = output_buffer + OUTPUT_BUFFER_SIZE;
  create_output_file();

  if (entry_header.compressed_size != 0) {
    switch (entry_header.method) {
      case METHOD_STORED:
        show_unzipping_status();
        copy_stored_data();
        break;
      case METHOD_DEFLATE:
        show_unzipping_status();
        // Damaged data shows in the CRC comparison below.
        decompress_deflate_stream();
        break;
      default:
        fatal_error(message_text(MSG_UNSUPPORTED_METHOD));
    }
  }
  ++files_unzipped;

  if (output_count > 0) {
    // The last partial buffer: no progress step for it.
    crc32_update(output_buffer, output_count);
    const int32_t written = static_cast<int32_t>(
        _lwrite(output_file, reinterpret_cast<LPCCH>(output_buffer), output_count));
    check_write_and_poll(written);
  }
  set_output_file_times();
  _lclose(output_file);
  output_file = 0;

  crc32_register = ~crc32_register;
  if (crc32_register != entry_header.crc32) {
    format_text(message_buffer, MESSAGE_BUFFER_SIZE, message_text(MSG_BAD_CRC), current_output_name,
                static_cast<unsigned long>(crc32_register),
                static_cast<unsigned long>(entry_header.crc32));
    fatal_error(message_buffer);
  }
}
