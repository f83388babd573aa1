// Multi-disk volumes: the disk number that a real drive's volume label
// carries, and the names of the disks' files.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/disk_names.h"
#include "core/volumes.h"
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
