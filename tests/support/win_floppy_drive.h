// A floppy drive for the tests of multi-disk sets: a drive letter of Wine's
// mount manager mapped to a folder, of the floppy type, whose volume label is
// the text of the file ".windows-label" in that folder. The mount manager
// reads the label when the drive is defined and keeps it, so a disk is
// "inserted" by defining the drive again on another folder.
#pragma once
#include <windows.h>

#include <string>

class floppy_drive {
 public:
  // Takes over letter (default A); what it was mapped to before comes back
  // at scope exit.
  explicit floppy_drive(char letter = 'A');
  ~floppy_drive();
  floppy_drive(const floppy_drive &) = delete;
  floppy_drive &operator=(const floppy_drive &) = delete;

  // Maps the drive to folder (a Windows path); its label is read now.
  bool insert(const std::string &folder);
  // Leaves the drive without a disk: the letter is not defined.
  bool eject();
  // "A:\", the drive's root; "A:", its name.
  std::string root() const { return std::string(1, letter_) + ":\\"; }
  std::string name() const { return std::string(1, letter_) + ":"; }

 private:
  char letter_;
  std::string saved_mount_point_;  // Unix path, empty when the letter was free
  ULONG saved_type_ = 0;
};

// Makes folder (when missing) a disk with label; an empty label writes no
// label file (a blank disk).
bool make_disk(const std::string &folder, const std::string &label);
