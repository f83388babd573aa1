// The configuration block that the builder fills in inside the stub's own
// initialised data, its option flags, and the text block of the appended
// section.
#pragma once
#include <stdint.h>

enum {
  CONFIG_BLOCK_SIZE = 60,
  TEXT_BLOCK_MAX_SIZE = 1256,
  UNZIP_FOLDER_LENGTH = 260,  // characters, without the terminator
  PROMPT_TEXT_LENGTH = 513,   // characters of the pre-extraction prompt
  PROMPT_TEXT_ALLOCATION = 514,
  CUSTOM_CAPTION_LENGTH = 64,
  CUSTOM_CAPTION_ALLOCATION = 65,
  OPTION_TEXT_LENGTH = 511,
  OPTION_TEXT_ALLOCATION = 512
};

// Option flags (cfg_flags); every other bit is ignored.
enum : uint32_t {
  SFX_FLAG_OVERWRITE = 0x2,
  SFX_FLAG_CUSTOM_CAPTION = 0x10,
  SFX_FLAG_PASSWORD = 0x100,
  SFX_FLAG_AUTO = 0x200,
  SFX_FLAG_CRC_AFTER_HEADERS = 0x800,
  SFX_FLAG_MULTI_DISK = 0x1000,
  SFX_FLAG_EXE_DISKS = 0x8000,
  SFX_FLAG_SETUP_TITLE = 0x40000,
  SFX_FLAG_PROMPT_ASKS = 0x80000,
  SFX_FLAG_PROMPT_OK_CANCEL = 0x100000
};

#pragma pack(push, 1)
struct sfx_config_block {
  uint8_t cfg_marker[8];           // "KXJ\x01sfx\x02"
  uint32_t cfg_stub_crc;           // 0: no stub CRC check
  uint32_t cfg_archive_offset;     // absolute offset of the archive
  uint32_t cfg_text_block_offset;  // 0: no text block
  int32_t cfg_end_record_offset;   // 0: no end-record check
  uint32_t cfg_total_size;         // sum of the entries' uncompressed sizes
  uint32_t cfg_flags;
  uint8_t cfg_reserved_a[10];
  uint16_t cfg_complete;  // 0: the builder never completed the file
  uint8_t cfg_reserved_b[10];
  uint32_t cfg_entry_point;
  uint8_t cfg_reserved_c[2];
};
#pragma pack(pop)
static_assert(sizeof(sfx_config_block) == CONFIG_BLOCK_SIZE, "configuration block layout");

// The block itself, in initialised data; the builder writes it in the file.
extern sfx_config_block config_block;

// Destinations of the text block's strings.
extern char unzip_folder[UNZIP_FOLDER_LENGTH + 1];
extern char *prompt_text;  // null, or a 514-byte block with the prompt
extern char custom_caption[CUSTOM_CAPTION_ALLOCATION];
extern char option_text[OPTION_TEXT_ALLOCATION];

// Reads the text block from the own file into the destinations above, each
// string cut at its limit, missing ones empty; returns 1 (0 when there is no
// text block). An offset no seek reaches, a block longer than 1256 bytes or
// behind the archive, and a short read end through the recovery point with
// the header-corrupt text.
int read_text_block();
