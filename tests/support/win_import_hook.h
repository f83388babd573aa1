// Replaces, for a while, the address through which this program calls a
// function of a system library, so that a test can see the arguments that
// the code under test hands to the system.
#pragma once

// While it lives, calls that this program's own code makes to name in dll
// go to replacement; the old address is put back at scope exit. original()
// is the function that was called before (null when the program imports no
// such function, and then nothing is replaced).
class import_hook {
 public:
  import_hook(const char *dll, const char *name, void *replacement);
  import_hook(const import_hook &) = delete;
  import_hook &operator=(const import_hook &) = delete;
  ~import_hook();
  void *original() const { return original_; }

 private:
  void **slot_ = nullptr;
  void *original_ = nullptr;
};
