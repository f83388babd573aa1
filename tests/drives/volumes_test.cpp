// Multi-disk volumes: the disk number that a real drive's volume label
// carries, and the names of the disks' files.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/disk_names.h"
#include "core/output_files.h"
#include "core/recovery.h"
#include "core/volumes.h"
#include "tests/support/win_guarded_call.h"
#include "tests/support/win_box_look.h"
#include "tests/support/win_floppy_drive.h"
#include "tests/support/win_temp_folder.h"

namespace {

// Each label is put on a disk in a floppy drive and read back as the
// system reports it.
TEST(VolumeLabel, DiskNumberAsTheDriveReportsIt) {
  struct Case {
    std::string label;
    uint16_t number;
  } cases[] = {
      {"PKBACK# 001", 1},
      {"PKBACK#.12", 12},
      {"PKBACK# 009", 9},  // the digits 8 and 9 belong to the run
      {"PKBACK# 98", 98},
      {"PKBACK# 3 X", 3},
      {"PKBACK# -7", 7},
      {"PKBACK# 0", 0},      // asks for the last disk
      {"PKBACK# 65537", 1},  // taken in 16 bits
      {"PKBACK# 65535", NO_DISK_NUMBER},
      {"PKBACK#X.4", 4},  // the first blank or dot may come later
      {"PKBACK#001", NO_DISK_NUMBER},
      {"PKBACK#", NO_DISK_NUMBER},
      {"PKBACK# X", NO_DISK_NUMBER},
      {"pkback# 1", NO_DISK_NUMBER},
      // The prefix with its last byte changed, or its first; the dot with
      // its neighbour.
      {"PKBACK$ 001", NO_DISK_NUMBER},
      {"QKBACK# 001", NO_DISK_NUMBER},
      {"pKBACK# 001", NO_DISK_NUMBER},
      {"PKBACK#/12", NO_DISK_NUMBER},
      {"PKBACK 1", NO_DISK_NUMBER},
      {"", NO_DISK_NUMBER},                                   // a blank disk
      {"PKBACK# 5 " + std::string(30, 'X'), NO_DISK_NUMBER},  // longer than the label buffer
      {"PKBACK# 5 " + std::string(21, 'X'), 5},               // 31 characters fill it
      {"PKBACK# 5 " + std::string(22, 'X'), NO_DISK_NUMBER},  // 32 do not fit
  };
  const std::string folder = make_temp_folder("labels");
  floppy_drive drive;
  for (const Case &c : cases) {
    ASSERT_TRUE(make_disk(folder, c.label));
    ASSERT_TRUE(drive.insert(folder));
    EXPECT_EQ(GetDriveTypeA(drive.root().c_str()), static_cast<UINT>(DRIVE_REMOVABLE));
    EXPECT_EQ(read_volume_disk_number(drive.root().c_str()), c.number) << '"' << c.label << '"';
  }
  ASSERT_TRUE(drive.eject());
  EXPECT_EQ(read_volume_disk_number(drive.root().c_str()), NO_DISK_NUMBER) << "no disk";
  remove_tree(folder);
}

// The disk after disk 65535, counted in 16 bits, is disk 0, which the prompt
// names as the set's last disk; disk 65535 itself is asked for by number.
TEST(NextDisk, AfterDisk65535TheLastDiskIsAskedFor) {
  const std::string folder = make_temp_folder("next_disk");
  ASSERT_TRUE(make_disk(folder, "PKBACK# 001"));
  const std::string ended = folder + "\\ended.zip";
  write_file(ended, "");
  floppy_drive drive;
  ASSERT_TRUE(drive.insert(folder));
  struct Case {
    uint16_t current;
    std::string prompt;
  } cases[] = {
      {65534, "Please insert disk 65535 in drive " + drive.name() + "."},
      {65535, "Please insert last disk of set in drive " + drive.name() + "."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.current);
    // The current disk's file has ended: a read of entry data asks for the
    // next disk, and Cancel at the prompt ends the run.
    lstrcpyA(own_path, (drive.root() + "SETUP.EXE").c_str());
    multi_disk_set = 1;
    current_disk = c.current;
    input_file = _lopen(ended.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
    ASSERT_NE(input_file, HFILE_ERROR);
    const guarded_outcome outcome = guarded_call(
        [] {
          char bytes[4];
          read_entry_bytes(bytes, sizeof bytes);
        },
        {IDCANCEL});
    EXPECT_EQ(outcome.code, RECOVER_FAILED);
    EXPECT_EQ(outcome.boxes, std::vector<std::string>{c.prompt});
    EXPECT_EQ(outcome.looks, std::vector<std::string>{box_look_of(MB_OKCANCEL)});
    EXPECT_EQ(input_file, 0);
  }
  ASSERT_TRUE(drive.eject());
  remove_tree(folder);
}

TEST(DiskFileName, ReplacesTheLastExtensionOfTheFileName) {
  struct Case {
    const char *own, *extension, *disk_file;
  } cases[] = {
      {"A:\\SETUP.EXE", ".ZIP", "A:\\SETUP.ZIP"},
      {"A:\\SETUP.EXE", ".EXE", "A:\\SETUP.EXE"},
      {"A:\\my.setup.exe", ".EXE", "A:\\my.setup.EXE"},
      {"A:\\dir.x\\setup", ".EXE", "A:\\dir.x\\setup.EXE"},
      {"A:\\dir.x/setup", ".ZIP", "A:\\dir.x/setup.ZIP"},
      {"A:\\setup.", ".ZIP", "A:\\setup.ZIP"},
  };
  for (const Case &c : cases) {
    char disk_file[DISK_PATH_SIZE];
    EXPECT_STREQ(compose_disk_file_name(disk_file, c.own, c.extension), c.disk_file);
  }
  // The longest own path still fits with its new extension.
  std::string own = "A:\\" + std::string(OWN_PATH_LENGTH - 3, 'n');
  char disk_file[DISK_PATH_SIZE];
  EXPECT_EQ(std::string(compose_disk_file_name(disk_file, own.c_str(), ".ZIP")), own + ".ZIP");
}

}  // namespace
