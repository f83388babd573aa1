/*
 * Finds the import address table slot of a named function in the main module and swaps the address
 * stored there, putting it back on destruction. Calls from other modules go through their own
 * tables and are untouched.
 */
#include "tests/support/win_import_hook.h"

#include <windows.h>

#include <string.h>

namespace {

// The import address table entry of this program's main module for the
// function name imported from dll by name, or null.
void **import_slot(const char *dll, const char *name) {
  // The main module's load address; every relative address in its headers is added to it.
  BYTE *base = reinterpret_cast<BYTE *>(GetModuleHandleA(nullptr));
  const IMAGE_NT_HEADERS *headers = reinterpret_cast<const IMAGE_NT_HEADERS *>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER *>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY &imports =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (const IMAGE_IMPORT_DESCRIPTOR *library =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
       library->Name != 0; ++library) {
    if (lstrcmpiA(reinterpret_cast<const char *>(base + library->Name), dll) != 0) continue;
    // After loading, OriginalFirstThunk still lists names while FirstThunk holds resolved
    // addresses. When there is no separate lookup table, the names are read from FirstThunk.
    const DWORD lookup =
        library->OriginalFirstThunk ? library->OriginalFirstThunk : library->FirstThunk;
    const IMAGE_THUNK_DATA *names = reinterpret_cast<const IMAGE_THUNK_DATA *>(base + lookup);
    IMAGE_THUNK_DATA *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // Functions imported by ordinal carry no name to compare, so they are skipped.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const IMAGE_IMPORT_BY_NAME *by_name =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char *>(by_name->Name), name) == 0)
        return reinterpret_cast<void **>(&slots->u1.Function);
    }
  }
  return nullptr;
}

void put(void **slot, void *value) {
  DWORD old;
  // The table may sit in a read-only page, so it is made writable for this one store and its
  // previous protection is restored.
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
  *slot = value;
  VirtualProtect(slot, sizeof *slot, old, &old);
}

}  // namespace

import_hook::import_hook(const char *dll, const char *name, void *replacement)
    : slot_(import_slot(dll, name)) {
  if (slot_ == nullptr) return;
  original_ = *slot_;
  put(slot_, replacement);
}

import_hook::~import_hook() {
  if (slot_ != nullptr) put(slot_, original_);
}
