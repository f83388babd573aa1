// The password check made before an encrypted entry is extracted.
#include <windows.h>

#include "core/archive_walk.h"
#include "core/crypt.h"
#include "core/output_files.h"
#include "core/recovery.h"
#include "core/volumes.h"

// 1 when the typed password opens the current entry: its encryption header
// has then been read, the entry's remaining size lowered by it and the keys
// set up for the data. 0 when no password was typed (nothing is read) or the
// check byte differs.
int check_entry_password() {
  if (password == nullptr || password[0] == 0) return 0;
  uint8_t header[ENCRYPTION_HEADER_SIZE];
  // The header is the first part of the entry's data and, in a multi-disk
  // set, may go on on the next disk like the rest of it.
  const uint32_t n = read_entry_bytes(header, ENCRYPTION_HEADER_SIZE);
  if (n != ENCRYPTION_HEADER_SIZE) fatal_read_error(READ_ERR_ENCRYPTION_HEADER);
  entry_header.compressed_size -= ENCRYPTION_HEADER_SIZE;
  return decrypt_encryption_header(header) == 0 ? 1 : 0;
}
