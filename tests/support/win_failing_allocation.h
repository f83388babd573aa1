// Makes this program's own calls of LocalAlloc fail while an object of this
// class lives: the import of LocalAlloc in the program's import table is
// pointed at a stand-in, and pointed back at scope exit. Calls made inside
// system DLLs are not affected.
#pragma once
#include <windows.h>

#include "tests/support/win_import_hook.h"

class failing_local_alloc {
 public:
  // Fails every call that asks for size bytes (0: every call), from the
  // skip+1st such call on.
  explicit failing_local_alloc(SIZE_T size, int skip = 0);
  failing_local_alloc(const failing_local_alloc &) = delete;
  failing_local_alloc &operator=(const failing_local_alloc &) = delete;
  // Whether the import was found and replaced.
  bool armed() const { return hook_.original() != nullptr; }
  // The number of calls failed so far.
  int failures() const;

 private:
  int prepared_;  // what is to fail, set before any call is diverted
  import_hook hook_;
};
