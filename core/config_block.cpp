// The configuration block in the stub's initialised data, and the text block
// that the builder writes in front of the archive.
#include "core/config_block.h"

#include <windows.h>

#include "core/byte_routines.h"
#include "core/output_files.h"
#include "core/recovery.h"
#include "core/volumes.h"

// The builder finds the block by its marker and fills in the rest; the marker
// appears nowhere else in the image.
sfx_config_block config_block = {
    {'K', 'X', 'J', 0x01, 's', 'f', 'x', 0x02}, 0, 0, 0, 0, 0, 0, {}, 0, {}, 0, {}};

char unzip_folder[UNZIP_FOLDER_LENGTH + 1];
char *prompt_text;
char custom_caption[CUSTOM_CAPTION_ALLOCATION];
char option_text[OPTION_TEXT_ALLOCATION];

namespace {

// Takes the next NUL-terminated string of the block and copies at most limit
// characters of it into destination (when given). A string that runs to the
// end of the block ends there; strings beyond the block's end are empty.
void take_string(const char *block, uint32_t length, uint32_t *position, char *destination,
                 uint32_t limit) {
  uint32_t start = *position;
  uint32_t end = start;
  while (end < length && block[end] != '\0') ++end;
  if (destination != nullptr) {
    // No terminator lies in front of end: room for end - start characters
    // keeps the copy inside the block.
    const uint32_t count = end - start;
    copy_text(destination, block + start, (count < limit ? count : limit) + 1);
  }
  *position = end < length ? end + 1 : length;
}

}  // namespace

int read_text_block() {
  const uint32_t offset = config_block.cfg_text_block_offset;
  if (offset == 0) return 0;
  if (offset > config_block.cfg_archive_offset) fatal_header_corrupt();
  const uint32_t length = config_block.cfg_archive_offset - offset;
  if (length > TEXT_BLOCK_MAX_SIZE) fatal_header_corrupt();

  if (multi_disk_set) switch_to_disk(1, 1);
  if (!seek_input_to(offset)) fatal_header_corrupt();
  static char block[TEXT_BLOCK_MAX_SIZE];
  if (static_cast<uint32_t>(_lread(input_file, block, length)) != length) fatal_header_corrupt();

  uint32_t position = 0;
  take_string(block, length, &position, unzip_folder, UNZIP_FOLDER_LENGTH);
  take_string(block, length, &position, nullptr, 0);
  char prompt[PROMPT_TEXT_LENGTH + 1];
  take_string(block, length, &position, prompt, PROMPT_TEXT_LENGTH);
  prompt_text = nullptr;
  if (prompt[0] != '\0') {
    prompt_text =
        static_cast<char *>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, PROMPT_TEXT_ALLOCATION));
    if (prompt_text != nullptr) copy_text(prompt_text, prompt, PROMPT_TEXT_ALLOCATION);
  }
  take_string(block, length, &position,
              (config_block.cfg_flags & SFX_FLAG_CUSTOM_CAPTION) ? custom_caption : nullptr,
              CUSTOM_CAPTION_LENGTH);
  take_string(block, length, &position, option_text, OPTION_TEXT_LENGTH);
  return 1;
}
