/*
 * Diverts the program's imported LocalAlloc to failing_alloc while a failing_local_alloc lives:
 * the constructor sets the shared counters, then installs the hook, and each diverted call either
 * fails or goes on to kernel32's own LocalAlloc.
 */
#include "tests/support/win_failing_allocation.h"

#include <atomic>

namespace {

using local_alloc_type = HLOCAL(WINAPI *)(UINT, SIZE_T);

local_alloc_type real_local_alloc() {
  // GetProcAddress reads kernel32's export directly, so this address bypasses the hooked import
  // slot.
  return reinterpret_cast<local_alloc_type>(
      reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LocalAlloc")));
}

std::atomic<SIZE_T> failing_size{0};
std::atomic<int> calls_to_skip{0};
std::atomic<int> failed_calls{0};

HLOCAL WINAPI failing_alloc(UINT flags, SIZE_T bytes) {
  if (failing_size == 0 || bytes == failing_size) {
    // With skip 2, the matching calls see 2 and 1 and pass; the third sees 0 and fails, as does
    // every later one.
    if (calls_to_skip-- <= 0) {
      ++failed_calls;
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  return real_local_alloc()(flags, bytes);
}

int prepare(SIZE_T size, int skip) {
  failing_size = size;
  calls_to_skip = skip;
  failed_calls = 0;
  return 1;
}

}  // namespace

failing_local_alloc::failing_local_alloc(SIZE_T size, int skip)
    : prepared_(prepare(size, skip)),
      hook_("kernel32.dll", "LocalAlloc", reinterpret_cast<void *>(failing_alloc)) {}

int failing_local_alloc::failures() const {
  return failed_calls;
}
