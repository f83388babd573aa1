// The shared message buffer and the bounded formatter behind every text that
// the program formats for a box, the status line or the meter.
#include "core/message_buffer.h"

#include <stdarg.h>
#include <stdio.h>

char message_buffer[MESSAGE_BUFFER_SIZE];

char *format_text(char *buffer, uint32_t size, const char *format, ...) {
  if (size == 0) return buffer;
  va_list arguments;
  va_start(arguments, format);
  // The runtime's formatter leaves the text unterminated when it is cut.
  _vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  buffer[size - 1] = '\0';
  return buffer;
}
