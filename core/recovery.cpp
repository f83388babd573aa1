// The recovery point, the fatal-error box and the non-local return to the
// point's owner (the main routine, or the extraction driver during a run).
#include "core/recovery.h"

#include <stdarg.h>
#include <windows.h>

#include "core/byte_routines.h"

#include "core/message_buffer.h"
#include "core/messages.h"
#include "core/output_files.h"
#include "core/dialog_link.h"

jmp_buf *recovery_point;
int recovery_code;

const char message_title[] = "Ombrix Self-Extractor";
const char header_corrupt_text[] =
    "Ombrix Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error";
const char not_enough_memory_text[] = "not enough memory";
const char no_memory_for_resources_text[] = "no memory for resources";
static const char read_error_suffix_format[] = " <%d>";
enum { MSG_READ_ERROR = 36 };

void recover(int code) {
  // No point armed: the main routine has said that a failure now ends the
  // program (while its dialog is up outside a run, a return to its own frame
  // would cross the window system's dialog loop).
  if (recovery_point == nullptr) ExitProcess(0);
#ifdef _WIN64
  // The x86-64 runtime's longjmp unwinds frame by frame when the buffer names
  // a frame, which needs unwind tables that the program is built without;
  // naming none makes it restore the registers directly, as on x86.
  reinterpret_cast<_JUMP_BUFFER *>(recovery_point)->Frame = 0;
#endif
  recovery_code = code;
  longjmp(*recovery_point, code);
}

void fatal_error(const char *text) {
  MessageBoxA(main_dialog, text, message_title, MB_OK | MB_ICONHAND);
  recover(RECOVER_FAILED);
}

void fatal_message(uint32_t n, ...) {
  va_list arguments;
  va_start(arguments, n);
  format_text_list(message_buffer, MESSAGE_BUFFER_SIZE, message_text(n), arguments);
  va_end(arguments);
  fatal_error(message_buffer);
}

void fatal_header_corrupt() {
  fatal_error(header_corrupt_text);
}

void fatal_read_error(int32_t code) {
  char suffix[16];
  format_text(suffix, sizeof suffix, read_error_suffix_format, static_cast<int>(code));
  format_message(MSG_READ_ERROR, own_path);
  const uint32_t used = static_cast<uint32_t>(lstrlenA(message_buffer));
  copy_text(message_buffer + used, suffix, MESSAGE_BUFFER_SIZE - used);
  fatal_error(message_buffer);
}

void abort_extraction() {
  recover(RECOVER_FAILED);
}
