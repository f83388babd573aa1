#include "tests/support/win_failing_allocation.h"

#include <atomic>

namespace {

using local_alloc_type = HLOCAL(WINAPI *)(UINT, SIZE_T);

local_alloc_type real_local_alloc() {
  return reinterpret_cast<local_alloc_type>(
      reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LocalAlloc")));
}

std::atomic<SIZE_T> failing_size{0};
std::atomic<int> calls_to_skip{0};
std::atomic<int> failed_calls{0};

HLOCAL WINAPI failing_alloc(UINT flags, SIZE_T bytes) {
  if (failing_size == 0 || bytes == failing_size) {
    if (calls_to_skip-- <= 0) {
      ++failed_calls;
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  return real_local_alloc()(flags, bytes);
}

// Replaces every entry of the program's import address table that holds from
// by to; returns how many it replaced.
int replace_import(void *from, void *to) {
  auto *base = reinterpret_cast<BYTE *>(GetModuleHandleA(nullptr));
  auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
  auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY &imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return 0;
  int replaced = 0;
  for (auto *library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    for (auto *slot = reinterpret_cast<IMAGE_THUNK_DATA *>(base + library->FirstThunk);
         slot->u1.Function != 0; ++slot) {
      if (reinterpret_cast<void *>(slot->u1.Function) != from) continue;
      DWORD old_protection = 0;
      if (!VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE,
                          &old_protection))
        continue;
      slot->u1.Function = reinterpret_cast<ULONG_PTR>(to);
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, old_protection, &old_protection);
      ++replaced;
    }
  }
  return replaced;
}

}  // namespace

failing_local_alloc::failing_local_alloc(SIZE_T size, int skip) {
  failing_size = size;
  calls_to_skip = skip;
  failed_calls = 0;
  slots_ = replace_import(reinterpret_cast<void *>(real_local_alloc()),
                          reinterpret_cast<void *>(failing_alloc));
}

failing_local_alloc::~failing_local_alloc() {
  if (slots_ != 0)
    replace_import(reinterpret_cast<void *>(failing_alloc),
                   reinterpret_cast<void *>(real_local_alloc()));
}

int failing_local_alloc::failures() const {
  return failed_calls;
}
