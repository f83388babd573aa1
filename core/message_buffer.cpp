// The shared message buffer and the bounded formatter behind every text that
// the program formats for a box, the status line or the meter.
#include "core/message_buffer.h"

#include <stdarg.h>
#include <stdio.h>

#include "core/messages.h"

char message_buffer[MESSAGE_BUFFER_SIZE];

char *format_text_list(char *buffer, uint32_t size, const char *format, va_list arguments) {
  if (size == 0) return buffer;
  // The runtime's formatter leaves the text unterminated when it is cut.
  _vsnprintf(buffer, size, format, arguments);
  buffer[size - 1] = '\0';
  return buffer;
}

char *format_text(char *buffer, uint32_t size, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  format_text_list(buffer, size, format, arguments);
  va_end(arguments);
  return buffer;
}

char *format_message(uint32_t n, ...) {
  va_list arguments;
  va_start(arguments, n);
  format_text_list(message_buffer, MESSAGE_BUFFER_SIZE, message_text(n), arguments);
  va_end(arguments);
  return message_buffer;
}
