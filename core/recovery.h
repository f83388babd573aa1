// The recovery point and the fatal-error routines: every failure the program
// cannot handle where it happens, and every abort the user asks for, leaves
// the work in hand through here and resumes at the active recovery point.
#pragma once
#include <setjmp.h>
#include <stdint.h>

#include "inflate/decoder_host.h"

enum {
  RECOVER_CANCELLED = 1,  // Cancel at the overwrite question
  RECOVER_FAILED = 2      // an error box was shown, or the user aborted
};

// Read-error codes, appended to the read-error message as " <code>".
enum {
  READ_ERR_NAME = 1,
  READ_ERR_DATA = 2,
  READ_ERR_LOCAL_HEADER_NEXT_DISK = 3,
  READ_ERR_LOCAL_HEADER = 4,
  READ_ERR_CENTRAL_HEADER = 6,
  READ_ERR_END_RECORD = 7,
  READ_ERR_SIGNATURE_NEXT_DISK = 8,
  READ_ERR_SIGNATURE = 9,
  READ_ERR_ENCRYPTION_HEADER = 14
};

// The active recovery point: the main routine's, or the extraction driver's
// while a run is under way. An owner points it at a jmp_buf in its own frame
// and then calls setjmp on that buffer as the whole controlling expression of
// an if or switch (the only places the language allows it), which yields 0
// when armed and the recovery code on a return there. Null means that a
// failure ends the program after its box: the main routine sets it so while
// its dialog runs.
extern jmp_buf *recovery_point;
// The code of the last return to a recovery point, for its owner to read
// after setjmp has given non-zero.
extern int recovery_code;

// Non-local return to the active recovery point with code; no box. With no
// point armed the process ends with exit status 0.
[[noreturn]] void recover(int code);

// fatal_error(text) (declared in inflate/decoder_host.h, for the decoder):
// shows text in the stop-icon error box owned by main_dialog, then recovers
// with RECOVER_FAILED.
// Formats message n with the arguments that follow into message_buffer and
// shows it through fatal_error: the stop box, then RECOVER_FAILED. The one
// way the core reports a formatted message that ends the work in hand.
[[noreturn]] void fatal_message(uint32_t n, ...);
// fatal_error with the fixed header-corrupt text.
[[noreturn]] void fatal_header_corrupt();
// Message 36 with own_path and the suffix " <code>", through fatal_error.
[[noreturn]] void fatal_read_error(int32_t code);
// The user's abort at a disk prompt: RECOVER_FAILED without a box.
[[noreturn]] void abort_extraction();

extern const char message_title[];        // "Ombrix Self-Extractor"
extern const char header_corrupt_text[];  // the fixed header-corrupt text
// not_enough_memory_text ("not enough memory"): see inflate/decoder_host.h.
extern const char no_memory_for_resources_text[];
