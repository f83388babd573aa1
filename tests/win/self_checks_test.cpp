// The self-checks on files made here: the stub CRC over the front part of the
// file (from its start or from its section table), and the entry point that
// the executable header names. A damaged file of any shape ends in the
// header-corrupt box or a failed check, never in a read outside the file.
#include <windows.h>

#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/config_block.h"
#include "core/crc32.h"
#include "core/output_files.h"
#include "core/recovery.h"
#include "core/self_checks.h"
#include "core/startup.h"
#include "tests/support/win_box_look.h"
#include "tests/support/win_guarded_call.h"
#include "tests/support/win_temp_folder.h"

namespace {

const uint8_t marker[8] = {'K', 'X', 'J', 0x01, 's', 'f', 'x', 0x02};
const uint32_t PE_OFFSET = 0x80;
const uint32_t MARKER_AT = 0x300;  // where the made-up file holds its configuration block
const uint32_t ENTRY_POINT = 0x1234;

void put_u32(std::vector<uint8_t> &file, uint32_t at, uint32_t value) {
  for (uint32_t i = 0; i < 4 && at + i < file.size(); ++i)
    file.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// A bit-by-bit CRC-32, independent of the table-driven one under test.
uint32_t reference_crc(const uint8_t *data, size_t length) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The CRC that a builder stores for the range as it stands (zero behind the
// file's end, as in the check's zero-filled copy): the four bytes behind the
// first marker taken as zero as far as they lie in the range, summed from
// the start that the header offset names (added in 32 bits) or from the
// first byte. A range that only its shape makes unfit is refused for that
// shape alone.
uint32_t stored_crc(const std::vector<uint8_t> &file, uint32_t length, uint32_t flags) {
  std::vector<uint8_t> range(length);
  for (uint32_t i = 0; i < length && i < file.size(); ++i) range[i] = file[i];
  for (uint32_t p = 0; p + 8 <= length; ++p) {
    if (std::equal(marker, marker + 8, range.begin() + p)) {
      for (uint32_t i = p + 8; i < p + 12 && i < length; ++i) range[i] = 0;
      break;
    }
  }
  uint32_t start = 0;
  if (flags & SFX_FLAG_CRC_AFTER_HEADERS) {
    const uint32_t pe_offset = length >= 64 ? range[60] | (range[61] << 8) | (range[62] << 16) |
                                                  (static_cast<uint32_t>(range[63]) << 24)
                                            : 0;
    start = pe_offset + 248;
  }
  return start <= length ? reference_crc(range.data() + start, length - start) : 0x12345678;
}

// A file shaped like a stub: DOS header naming a PE header, the PE signature
// with an entry point, a configuration block with its marker, then an
// "archive" from archive_offset on.
std::vector<uint8_t> stub_like_file(uint32_t archive_offset) {
  std::vector<uint8_t> file(archive_offset + 256);
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7 + 3);
  file[0] = 'M';
  file[1] = 'Z';
  put_u32(file, 60, PE_OFFSET);
  file[PE_OFFSET] = 'P';
  file[PE_OFFSET + 1] = 'E';
  file[PE_OFFSET + 2] = 0;
  file[PE_OFFSET + 3] = 0;
  put_u32(file, PE_OFFSET + 40, ENTRY_POINT);
  for (int i = 0; i < 8; ++i) file[MARKER_AT + i] = marker[i];
  return file;
}

// The CRC the builder stores: the CRC field taken as zero, from start on.
uint32_t builder_crc(std::vector<uint8_t> file, uint32_t start, uint32_t length) {
  put_u32(file, MARKER_AT + 8, 0);
  return reference_crc(file.data() + start, length - start);
}

class SelfChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = make_temp_folder("selfcheck");
    saved_config_ = config_block;
    lstrcpyA(saved_own_path_, own_path);
    build_crc32_table();
  }
  void TearDown() override {
    close_file();
    config_block = saved_config_;
    lstrcpyA(own_path, saved_own_path_);
    recovery_point = nullptr;
    remove_tree(folder_);
  }

  // Writes the file, opens it as the own file and runs the CRC check.
  guarded_outcome check_crc(const std::vector<uint8_t> &file, uint32_t length, uint32_t expected,
                            uint32_t flags = 0) {
    use_as_own_file(file);
    input_file = _lopen(own_path, OF_READ | OF_SHARE_DENY_WRITE);
    config_block.cfg_flags = flags;
    return guarded_call([&] { verify_stub_crc(length, expected, marker); });
  }

  void use_as_own_file(const std::vector<uint8_t> &file) {
    close_file();
    const std::string path = folder_ + "\\own.exe";
    write_file(path, std::string(file.begin(), file.end()));
    lstrcpyA(own_path, path.c_str());
  }

  void close_file() {
    if (input_file != 0) _lclose(input_file);
    input_file = 0;
  }

  std::string folder_;

 private:
  sfx_config_block saved_config_ = {};
  char saved_own_path_[OWN_PATH_LENGTH + 1] = {};
};

TEST_F(SelfChecks, StubCrcFromTheFirstByte) {
  const uint32_t length = 0x400;
  std::vector<uint8_t> file = stub_like_file(length);
  const uint32_t crc = builder_crc(file, 0, length);
  put_u32(file, MARKER_AT + 8, crc);  // as the builder stores it

  guarded_outcome good = check_crc(file, length, crc);
  EXPECT_EQ(good.code, 0);
  EXPECT_TRUE(good.boxes.empty());

  // A changed byte behind the range (in the archive) does not matter.
  std::vector<uint8_t> archive_changed = file;
  archive_changed[length + 10] ^= 1;
  EXPECT_EQ(check_crc(archive_changed, length, crc).code, 0);

  // Any changed byte in the range does, the header's checksum field included.
  for (uint32_t at : {0u, PE_OFFSET + 88, MARKER_AT + 20, length - 1}) {
    SCOPED_TRACE(at);
    std::vector<uint8_t> changed = file;
    changed[at] ^= 0x40;
    guarded_outcome bad = check_crc(changed, length, crc);
    EXPECT_EQ(bad.code, RECOVER_FAILED);
    ASSERT_EQ(bad.boxes.size(), 1u);
    EXPECT_EQ(bad.boxes[0], header_corrupt_text);
    EXPECT_EQ(box_watch_looks(), std::vector<std::string>{box_look_of(MB_OK | MB_ICONHAND)});
    EXPECT_EQ(box_watch_owners(), std::vector<void *>{nullptr}) << "start-up's box has no owner";
  }
}

TEST_F(SelfChecks, StubCrcFromTheSectionTableIgnoresHeaderChanges) {
  const uint32_t length = 0x400;
  const uint32_t start = PE_OFFSET + 248;
  std::vector<uint8_t> file = stub_like_file(length);
  const uint32_t crc = builder_crc(file, start, length);

  // The checksum field, as code signing changes it, lies in front of the
  // section table.
  std::vector<uint8_t> signed_file = file;
  put_u32(signed_file, PE_OFFSET + 24 + 64, 0xDEADBEEF);
  EXPECT_EQ(check_crc(signed_file, length, crc, SFX_FLAG_CRC_AFTER_HEADERS).code, 0);
  // Without the flag the same file fails.
  EXPECT_EQ(check_crc(signed_file, length, crc).code, RECOVER_FAILED);
  // A change behind the section table's start still fails with the flag.
  std::vector<uint8_t> changed = file;
  changed[start + 1] ^= 1;
  EXPECT_EQ(check_crc(changed, length, crc, SFX_FLAG_CRC_AFTER_HEADERS).code, RECOVER_FAILED);
}

// A copy of the marker ahead of the configuration block is found first, so
// the four bytes behind it are taken as zero and the stored value no longer
// matches. A near copy there, with its last or its first byte changed, is
// passed over.
TEST_F(SelfChecks, EarlierMarkerCopyMovesTheZeroedField) {
  const uint32_t length = 0x400;
  const struct {
    const char *what;
    int changed_at;  // the byte of the copy that differs from the marker; -1: none
    uint8_t value;
    int code;
  } cases[] = {
      {"exact copy", -1, 0, RECOVER_FAILED},
      {"last byte changed", 7, 0x03, 0},
      {"first byte changed", 0, 'k', 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = stub_like_file(length);
    for (int i = 0; i < 8; ++i) file[0x200 + i] = marker[i];
    if (c.changed_at >= 0) file[0x200 + c.changed_at] = c.value;
    // As the builder stores it: the block's own field taken as zero.
    const uint32_t crc = builder_crc(file, 0, length);
    put_u32(file, MARKER_AT + 8, crc);
    guarded_outcome outcome = check_crc(file, length, crc);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.boxes.size(), c.code == 0 ? 0u : 1u);
  }
}

// The marker is looked for up to the last place where it and the CRC field
// behind it still fit in the range: there it is found, and the field, the
// range's last four bytes, is taken as zero.
TEST_F(SelfChecks, MarkerWhoseFieldEndsTheRangeIsFound) {
  const uint32_t length = 0x400;
  std::vector<uint8_t> file(length + 256);
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint32_t marker_at = length - 12;
  for (int i = 0; i < 8; ++i) file[marker_at + i] = marker[i];
  put_u32(file, marker_at + 8, 0);
  const uint32_t crc = reference_crc(file.data(), length);
  put_u32(file, marker_at + 8, crc);
  guarded_outcome outcome = check_crc(file, length, crc);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_TRUE(outcome.boxes.empty());
}

// Lengths and header offsets that leave nothing sound to check end in the
// header-corrupt box, and nothing outside the copy is read.
TEST_F(SelfChecks, DamagedShapesFailCleanly) {
  struct shape {
    const char *what;
    uint32_t length;
    uint32_t marker_at;  // where the marker is put (beyond length: nowhere)
    uint32_t pe_offset;
    uint32_t flags;
  };
  const shape shapes[] = {
      {"empty range", 0, 0x10000, PE_OFFSET, 0},
      {"range below 12 bytes", 11, 0, PE_OFFSET, 0},
      {"marker in the last 8 bytes", 0x400, 0x400 - 8, PE_OFFSET, 0},
      {"marker with its field cut", 0x400, 0x400 - 11, PE_OFFSET, 0},
      {"no marker", 0x400, 0x10000, PE_OFFSET, 0},
      {"range without a DOS header", 40, 0, PE_OFFSET, SFX_FLAG_CRC_AFTER_HEADERS},
      {"headers one byte beyond the range", 0x400, MARKER_AT, 0x400 - 248 + 1,
       SFX_FLAG_CRC_AFTER_HEADERS},
      {"huge header offset", 0x400, MARKER_AT, 0xFFFFFF10u, SFX_FLAG_CRC_AFTER_HEADERS},
      {"header offset 0xFFFFFFFF", 0x400, MARKER_AT, 0xFFFFFFFFu, SFX_FLAG_CRC_AFTER_HEADERS},
      {"range beyond the file", 0x4000, MARKER_AT, PE_OFFSET, 0},
  };
  for (const shape &s : shapes) {
    SCOPED_TRACE(s.what);
    std::vector<uint8_t> file(0x500, 0x11);
    put_u32(file, 60, s.pe_offset);
    for (int i = 0; i < 8 && s.marker_at + i < file.size(); ++i) file[s.marker_at + i] = marker[i];
    guarded_outcome outcome =
        check_crc(file, s.length, stored_crc(file, s.length, s.flags), s.flags);
    EXPECT_EQ(outcome.code, RECOVER_FAILED);
    ASSERT_EQ(outcome.boxes.size(), 1u);
    EXPECT_EQ(outcome.boxes[0], header_corrupt_text);
  }
}

TEST_F(SelfChecks, EntryPointMustMatchTheConfiguration) {
  std::vector<uint8_t> file = stub_like_file(0x400);
  use_as_own_file(file);
  config_block.cfg_entry_point = ENTRY_POINT;
  EXPECT_EQ(check_entry_point(), 1);
  // The own file held open with writes denied does not stop the check.
  input_file = _lopen(own_path, OF_READ | OF_SHARE_DENY_WRITE);
  EXPECT_EQ(check_entry_point(), 1);
  close_file();
  config_block.cfg_entry_point = ENTRY_POINT + 1;
  EXPECT_EQ(check_entry_point(), 0);

  config_block.cfg_entry_point = ENTRY_POINT;
  for (uint32_t pe_offset : {0x7FFFFFF0u, 0x80000000u, 0xFFFFFFFFu, 0x480u}) {
    SCOPED_TRACE(pe_offset);
    std::vector<uint8_t> damaged = file;
    put_u32(damaged, 60, pe_offset);
    // The right value also where a failed seek would read on (behind the
    // DOS header), where a read that fell short would find it (at the
    // offset's own headers), and in the DOS header, which a read that got
    // nothing leaves in the buffer: each offset is refused for itself alone.
    put_u32(damaged, 64 + 40, ENTRY_POINT);
    if (pe_offset < damaged.size()) put_u32(damaged, pe_offset + 40, ENTRY_POINT);
    put_u32(damaged, 40, ENTRY_POINT);
    use_as_own_file(damaged);
    EXPECT_EQ(check_entry_point(), 0);
  }
  use_as_own_file(std::vector<uint8_t>(file.begin(), file.begin() + 40));
  EXPECT_EQ(check_entry_point(), 0);
  lstrcpyA(own_path, (folder_ + "\\missing.exe").c_str());
  EXPECT_EQ(check_entry_point(), 0);
}

TEST_F(SelfChecks, LongFileNameReplacesOnlyTheLastComponent) {
  const std::string long_folder = folder_ + "\\a folder with a long name";
  CreateDirectoryA(long_folder.c_str(), nullptr);
  const std::string long_file = long_folder + "\\self extracting file.exe";
  write_file(long_file, "x");
  char short_path[MAX_PATH] = {};
  ASSERT_NE(GetShortPathNameA(long_file.c_str(), short_path, MAX_PATH), 0u);
  std::string expected = short_path;
  expected = expected.substr(0, expected.rfind('\\')) + "\\self extracting file.exe";

  char path[OWN_PATH_LENGTH + 1];
  lstrcpyA(path, short_path);
  use_long_file_name(path);
  EXPECT_EQ(std::string(path), expected);

  // A file that cannot be found again keeps the path as reported.
  lstrcpyA(path, (folder_ + "\\GONE~1.EXE").c_str());
  use_long_file_name(path);
  EXPECT_EQ(std::string(path), folder_ + "\\GONE~1.EXE");

  // A long name that would not fit leaves the path as it was.
  const std::string huge_name(250 - 4, 'n');
  const std::string huge_file = folder_ + "\\" + huge_name + ".exe";
  write_file(huge_file, "x");
  char huge_short[MAX_PATH] = {};
  if (GetShortPathNameA(huge_file.c_str(), huge_short, MAX_PATH) != 0 &&
      folder_.size() + 1 + huge_name.size() + 4 > OWN_PATH_LENGTH) {
    lstrcpyA(path, huge_short);
    use_long_file_name(path);
    EXPECT_STREQ(path, huge_short);
  }
}

}  // namespace
