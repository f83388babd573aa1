// The shared buffer in which the core formats the texts of its boxes, and the
// bounded formatter used for every formatted text.
#pragma once
#include <stdarg.h>
#include <stdint.h>

// Large enough for the longest text with the longest output path.
enum { MESSAGE_BUFFER_SIZE = 1024 };
extern char message_buffer[MESSAGE_BUFFER_SIZE];

// Formats into buffer, never writing more than size bytes; the result is
// always terminated (cut when it does not fit). Returns buffer.
char *format_text(char *buffer, uint32_t size, const char *format, ...);
// format_text with the arguments in a va_list.
char *format_text_list(char *buffer, uint32_t size, const char *format, va_list arguments);

// Formats message n of the message table with the arguments that follow into
// message_buffer (cut, never overrun). Returns message_buffer.
char *format_message(uint32_t n, ...);
