// The shared buffer in which the core formats the texts of its boxes, and the
// bounded formatter used for every formatted text.
#pragma once
#include <stdint.h>

// Large enough for the longest text with the longest output path.
enum { MESSAGE_BUFFER_SIZE = 1024 };
extern char message_buffer[MESSAGE_BUFFER_SIZE];

// Formats into buffer, never writing more than size bytes; the result is
// always terminated (cut when it does not fit). Returns buffer.
char *format_text(char *buffer, uint32_t size, const char *format, ...);
