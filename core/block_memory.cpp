// Zero-filled blocks from the local heap.
#include "core/block_memory.h"

#include <windows.h>

void *allocate_zeroed_block(uint32_t size) {
  return LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, size);
}

void free_block(void *block) {
  if (block != nullptr) LocalFree(block);
}
