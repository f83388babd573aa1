// The extraction driver and the sequential walk over the appended archive.
#pragma once
#include <stdint.h>

enum {
  MAX_ENTRY_NAME_LENGTH = 200,
  MAX_OUTPUT_PATH_LENGTH = 461,  // folder (260) + separator + name (200)
  ENTRY_HEADER_SIZE = 26,
  CENTRAL_HEADER_SIZE = 42,
  END_RECORD_SIZE = 18,
  DATA_DESCRIPTOR_SIZE = 16
};

// The 26 bytes of a local file header behind its signature.
#pragma pack(push, 1)
struct zip_entry_header {
  uint16_t version_needed;
  uint16_t gp_flags;
  uint16_t method;
  uint16_t mod_time;
  uint16_t mod_date;
  uint32_t crc32;
  uint32_t compressed_size;  // counted down as the entry's data is read
  uint32_t uncompressed_size;
  uint16_t name_length;
  uint16_t extra_length;
};
#pragma pack(pop)
static_assert(sizeof(zip_entry_header) == ENTRY_HEADER_SIZE, "local header layout");

extern zip_entry_header entry_header;

// The five signatures, assembled at start-up ("P" + tail, then a NUL): the
// program image holds none of them whole.
extern char sig_local_header[5];
extern char sig_central_header[5];
extern char sig_end_record[5];
extern char sig_single_span_marker[5];
extern char sig_span_marker[5];
// Writes the five signatures from their tails (start-up).
void assemble_signatures();

extern uint32_t extracting;  // 1 while run_extraction runs

// The entry name as read, later the composed output path; and the name shown
// in messages, the status line and the meter.
extern char output_path[MAX_OUTPUT_PATH_LENGTH + 1];
extern char current_output_name[MAX_OUTPUT_PATH_LENGTH + 1];

// Extracts the whole archive once under a recovery point of its own, and
// puts the one before it back: 0 when the walk reached its end, else the
// recovery code (RECOVER_CANCELLED or RECOVER_FAILED). Never ends through
// an outer recovery point; closes a partly written output file.
int run_extraction();
// Reads the archive signature by signature from where the input stands to
// its end record (a multi-disk set: its first central-directory header).
// Every failure ends through the recovery point.
void walk_archive();
// One entry behind its local-header signature: header, name, folder or file
// (path, folders, overwrite question, password, data); leaves the input
// behind the entry. Every failure ends through the recovery point.
void process_local_header();
// Reads past a central-directory header and its name, extra field and
// comment. Every failure ends through the recovery point.
void skip_central_header();
// Reads past the end record and the archive comment. A short read ends
// through the recovery point.
void read_end_record();
// Reads count bytes into buffer and terminates them; a short read ends
// through the recovery point (message 36, code 1).
void read_name_bytes(uint32_t count, char *buffer);
// Moves the input count bytes on from where it stands. A target that would
// lie behind the current position or beyond 0x7FFFFFFF ends the run with
// the invalid-header message.
void skip_input_bytes(uint32_t count);
