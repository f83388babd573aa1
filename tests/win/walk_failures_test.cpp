// Runs that end early: cut archives at each read, damaged headers and data,
// refused names and methods, passwords, the overwrite question, and what each
// leaves on disk.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/archive_walk.h"
#include "core/config_block.h"
#include "core/entry_data.h"
#include "core/output_files.h"
#include "core/recovery.h"
#include "core/volumes.h"
#include "tests/support/win_box_look.h"
#include "tests/support/win_extractor_fixture.h"
#include "tests/support/win_message_box.h"

namespace {

const char kPassword[] = "Secret pass";
const char kReadError[] = "Error reading {own}.  Possible cause: bad disk or file transfer error. ";
const char kInvalidHeader[] = "Invalid ZIP header.  Possible cause: file transfer error.";
const char kNameTooLong[] =
    "Zip contains filenames longer than are allowed by\nWindows. Ombrix Self-Extractor cannot "
    "process this\nZip file.";

// Replaces {own} by the archive's path and {out} by the destination.
std::string expand(std::string text, const std::string &own, const std::string &out) {
  for (size_t at; (at = text.find("{own}")) != std::string::npos;) text.replace(at, 5, own);
  for (size_t at; (at = text.find("{out}")) != std::string::npos;) text.replace(at, 5, out);
  return text;
}

struct failure_case {
  const char *archive;
  const char *password;
  std::string box;        // the one error box, {own} and {out} expanded
  const char *left_file;  // an entry that stays on disk, or null
  long left_size;         // its size
};

void PrintTo(const failure_case &c, std::ostream *os) {
  *os << c.archive;
}

class FailingArchive : public ExtractorTest, public ::testing::WithParamInterface<failure_case> {};

TEST_P(FailingArchive, EndsWithOneErrorBox) {
  const failure_case &c = GetParam();
  const std::string out = extractor_start(c.archive);
  extractor_set_password(c.password);
  const run_outcome run = run_with_boxes();
  EXPECT_EQ(run.result, RECOVER_FAILED);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0], expand(c.box, fixture_path(c.archive), out));
  EXPECT_EQ(box_watch_looks(), std::vector<std::string>{box_look_of(MB_OK | MB_ICONHAND)});
  EXPECT_EQ(output_file, 0) << "the driver closes the output file";
  EXPECT_EQ(extracting, 0u);
  if (c.left_file != nullptr) {
    const std::string path = output_file_path(c.left_file);
    ASSERT_TRUE(file_exists(path)) << path;
    EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE)) << path;
    EXPECT_EQ(static_cast<long>(read_whole_file(path).size()), c.left_size);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Archives, FailingArchive,
    ::testing::Values(
        // Cut short at each read: the code names the read that fell short.
        failure_case{"cut_between.zip", nullptr, std::string(kReadError) + "<9>", "first.bin",
                     3000},
        failure_case{"cut_signature.zip", nullptr, std::string(kReadError) + "<9>", "first.bin",
                     3000},
        failure_case{"cut_header.zip", nullptr, std::string(kReadError) + "<4>", "first.bin", 3000},
        failure_case{"cut_name.zip", nullptr, std::string(kReadError) + "<1>", "first.bin", 3000},
        // The partly written file stays: its first full buffer only.
        failure_case{"cut_data.zip", nullptr, std::string(kReadError) + "<2>", "first.bin", 2048},
        failure_case{"cut_central.zip", nullptr, std::string(kReadError) + "<6>", "second.txt", 7},
        failure_case{"cut_end.zip", nullptr, std::string(kReadError) + "<7>", "second.txt", 7},
        failure_case{"cut_encryption_header.zip", kPassword, std::string(kReadError) + "<14>",
                     nullptr, 0},
        // Four bytes that are no signature ("PK\x03\x05" and "pK\x03\x04", each
        // in front of a sound first entry), and the spanning marker in a single file.
        failure_case{"bad_signature.zip", nullptr, kInvalidHeader, nullptr, 0},
        failure_case{"lower_p_signature.zip", nullptr, kInvalidHeader, nullptr, 0},
        failure_case{"span_marker.zip", nullptr, kInvalidHeader, nullptr, 0},
        // Near copies of "PK00" in front of a sound entry, and of the
        // central-directory header and end-record signatures behind it.
        failure_case{"pk01_prefixed.zip", nullptr, kInvalidHeader, nullptr, 0},
        failure_case{"lower_p_pk00_prefixed.zip", nullptr, kInvalidHeader, nullptr, 0},
        failure_case{"central_last_byte.zip", nullptr, kInvalidHeader, "ok.txt", 5},
        failure_case{"central_first_byte.zip", nullptr, kInvalidHeader, "ok.txt", 5},
        failure_case{"end_last_byte.zip", nullptr, kInvalidHeader, "ok.txt", 5},
        failure_case{"end_first_byte.zip", nullptr, kInvalidHeader, "ok.txt", 5},
        // 201-byte names, in a local header only and in a central header only.
        failure_case{"name201.zip", nullptr, kNameTooLong, "ok.txt", 5},
        failure_case{"central201.zip", nullptr, kNameTooLong, "ok.txt", 5},
        // The file stays complete; both CRCs in eight lower-case digits.
        failure_case{"bad_crc.zip", nullptr,
                     "ZIP damaged: file {out}\\bad.txt: Bad CRC 002eb087 (should be 00c0ffee).  "
                     "Possible cause: file transfer error.",
                     "bad.txt", 19},
        // The output file was created before the method was looked at.
        failure_case{"method12.zip", nullptr, "Unsupported compression method", "packed.bin", 0},
        failure_case{"method1.zip", nullptr, "Unsupported compression method", "packed.bin", 0},
        failure_case{"method9.zip", nullptr, "Unsupported compression method", "packed.bin", 0},
        failure_case{"zip_encrypted.zip", nullptr, "No password specified", nullptr, 0},
        failure_case{"zip_encrypted.zip", "", "No password specified", nullptr, 0},
        failure_case{"zip_encrypted.zip", "Wrong pass", "Incorrect password specified", nullptr, 0},
        failure_case{"sevenzip_encrypted.zip", "Wrong pass", "Incorrect password specified",
                     nullptr, 0},
        // An encrypted entry too small for its encryption header.
        failure_case{"encrypted_short.zip", kPassword, kInvalidHeader, nullptr, 0},
        // A skip that would end beyond 2 GB (as a signed distance: backwards).
        failure_case{"huge_skip.zip", nullptr, kInvalidHeader, nullptr, 0},
        // A skip whose target, taken in 32 bits, would be the entry's own
        // signature: the walk would go round for ever.
        failure_case{"wrap_skip.zip", nullptr, kInvalidHeader, "first.txt", 6}),
    [](const ::testing::TestParamInfo<failure_case> &info) {
      std::string name = info.param.archive;
      name = name.substr(0, name.find('.'));
      if (info.param.password != nullptr) name += info.param.password[0] == 'W' ? "_wrong" : "_pw";
      if (info.param.password != nullptr && info.param.password[0] == '\0') name += "_empty";
      return name;
    });

// A data-descriptor archive written to a pipe: its local headers hold no
// CRC and no size. The first entry counts as empty (size 0, CRC 0: they
// match), its file is made empty with its times, 16 bytes are skipped for
// the descriptor, and the next signature is read from inside the entry's
// data: message 31. The run does not hang.
TEST_F(ExtractorTest, StreamedArchiveEndsWithAnInvalidHeader) {
  const std::string out = extractor_start("zip_streamed.zip");
  const run_outcome run = run_with_boxes();
  EXPECT_EQ(run.result, RECOVER_FAILED);
  EXPECT_EQ(run.boxes, std::vector<std::string>{kInvalidHeader});
  EXPECT_EQ(files_unzipped, 1u);
  ASSERT_TRUE(file_exists(out + "\\readme.txt"));
  EXPECT_EQ(read_whole_file(out + "\\readme.txt"), "");
  EXPECT_FALSE(file_exists(out + "\\docs\\guide.txt"));
}

// A Deflate stream that ends before its compressed size is used up, with
// more of the entry's data behind the first refill: the entry's file is
// complete and right (its CRC matches), and the walk reads its next signature
// from the first byte not yet read, inside the unused data: message 31.
TEST_F(ExtractorTest, DeflateStreamEndingEarlyLeavesTheRestForTheWalk) {
  const std::vector<std::string> expected = fixture_expectation("early_end_large.zip");
  ASSERT_EQ(expected.size(), 2u);
  const std::string out = extractor_start("early_end_large.zip");
  const run_outcome run = run_with_boxes();
  EXPECT_EQ(run.result, RECOVER_FAILED);
  EXPECT_EQ(run.boxes, std::vector<std::string>{kInvalidHeader});
  EXPECT_EQ(files_unzipped, 1u);
  EXPECT_TRUE(read_whole_file(out + "\\" + expected[0]) ==
              read_whole_file(fixture_path(expected[1].c_str())));
  EXPECT_FALSE(file_exists(out + "\\next.txt"));
}

// A Deflate stream that needs more than its compressed size: the byte source
// ends inside the stream, the decoder stops on bad data, the file keeps the
// full windows drained before (a multiple of 32768 bytes) and the CRC
// comparison ends the run with message 30.
TEST_F(ExtractorTest, DeflateStreamNeedingMoreThanItsSizeIsABadCrc) {
  const std::vector<std::string> expected = fixture_expectation("needs_more.zip");
  ASSERT_EQ(expected.size(), 4u);
  const std::string out = extractor_start("needs_more.zip");
  const run_outcome run = run_with_boxes();
  EXPECT_EQ(run.result, RECOVER_FAILED);
  const std::string path = out + "\\" + expected[0];
  EXPECT_EQ(run.boxes, std::vector<std::string>{"ZIP damaged: file " + path + ": Bad CRC " +
                                                expected[2] + " (should be " + expected[3] +
                                                ").  Possible cause: file transfer error."});
  EXPECT_EQ(read_whole_file(path).size(), std::stoul(expected[1]));
  EXPECT_EQ(files_unzipped, 1u);
  EXPECT_FALSE(file_exists(out + "\\next.txt"));
}

// A folder where a file is to be written: the file cannot be created.
TEST_F(ExtractorTest, FolderInTheWayOfAFile) {
  const std::string out = extractor_start("zip_stored.zip");
  overwrite_all = 1;
  ASSERT_TRUE(CreateDirectoryA((out + "\\readme.txt").c_str(), nullptr));
  const run_outcome run = run_with_boxes();
  EXPECT_EQ(run.result, RECOVER_FAILED);
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_EQ(run.boxes[0], "Can't create output file: " + out + "\\readme.txt");
  EXPECT_EQ(files_unzipped, 0u);
}

// The overwrite question for an existing file: Yes writes it, No passes the
// entry over (with its whole data and descriptor), Cancel ends the run.
TEST_F(ExtractorTest, ExistingFileAnsweredYesNoOrCancel) {
  struct Case {
    const char *archive;
    const char *password;
    const char *existing;
    int answer;
    int result;
    uint32_t files;
    bool replaced;
  } cases[] = {
      {"single2049.zip", nullptr, "payload.bin", IDYES, 0, 1, true},
      {"single2049.zip", nullptr, "payload.bin", IDNO, 0, 0, false},
      {"single2049.zip", nullptr, "payload.bin", IDCANCEL, RECOVER_CANCELLED, 0, false},
      {"zip_encrypted.zip", kPassword, "readme.txt", IDNO, 0, 5, false},
      {"zip_encrypted.zip", kPassword, "docs/guide.txt", IDNO, 0, 5, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.archive) + " " + c.existing + " " + std::to_string(c.answer));
    extractor_start(c.archive);
    extractor_set_password(c.password);
    const std::string path = output_file_path(c.existing);
    const std::string folder = path.substr(0, path.rfind('\\'));
    CreateDirectoryA(folder.c_str(), nullptr);
    write_old_file(path);
    const run_outcome run = run_with_boxes({c.answer});
    EXPECT_EQ(run.result, c.result);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0], "File " + path + " already exists.  Overwrite file?");
    EXPECT_EQ(box_watch_looks(), std::vector<std::string>{box_look_of(MB_YESNOCANCEL)});
    EXPECT_EQ(files_unzipped, c.files);
    // A replaced file is the entry's in bytes, times and attributes; a file
    // passed over keeps its own, and so does one that Cancel left. (The
    // times are looked at before anything reads the file.)
    if (c.replaced) {
      expect_tree_matches(c.archive);
    } else {
      expect_tree_matches(c.archive, {c.existing});
    }
    EXPECT_EQ(read_whole_file(path) != "old contents", c.replaced);
  }
}

// With overwriting chosen there is no question: an existing file is cut to
// length 0 and rewritten, and gets the entry's times; a file that another
// program holds without sharing its writing cannot be created (message 28)
// and stays as it was.
TEST_F(ExtractorTest, OverwritingWithoutAQuestion) {
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "ordinary");
    extractor_finish();  // the row before's destination goes
    extractor_start("zip_stored.zip");
    overwrite_all = 1;
    const std::string path = output_file_path("docs/guide.txt");
    CreateDirectoryA(output_file_path("docs").c_str(), nullptr);
    write_old_file(path);
    HANDLE holder = locked ? CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr)
                           : INVALID_HANDLE_VALUE;
    const run_outcome run = run_with_boxes();
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    if (!locked) {
      EXPECT_EQ(run.result, 0);
      EXPECT_TRUE(run.boxes.empty());
      expect_tree_matches("zip_stored.zip");
      continue;
    }
    EXPECT_EQ(run.result, RECOVER_FAILED);
    EXPECT_EQ(run.boxes, std::vector<std::string>{"Can't create output file: " + path});
    expect_old_file(path);
  }
}

// Yes at the question of an encrypted entry without a password: the old
// file is left as it was.
TEST_F(ExtractorTest, EncryptedEntryWithoutPasswordLeavesTheExistingFile) {
  const std::string out = extractor_start("sevenzip_encrypted.zip");
  CreateDirectoryA((out + "\\docs").c_str(), nullptr);
  CreateDirectoryA((out + "\\docs\\deep").c_str(), nullptr);
  CreateDirectoryA((out + "\\docs\\deep\\level").c_str(), nullptr);
  const std::string path = out + "\\docs\\deep\\level\\random.bin";
  write_old_file(path);
  const run_outcome run = run_with_boxes({IDYES});
  EXPECT_EQ(run.result, RECOVER_FAILED);
  ASSERT_EQ(run.boxes.size(), 2u);
  EXPECT_EQ(run.boxes[1], "No password specified");
  EXPECT_EQ(box_watch_looks(), (std::vector<std::string>{box_look_of(MB_YESNOCANCEL),
                                                         box_look_of(MB_OK | MB_ICONHAND)}));
  expect_old_file(path);
}

}  // namespace

namespace {

const char kInsertDisk[] =
    "The disk in the drive appears to be\nmissing or has an incorrect label.\nInsert disk number ";

struct multi_disk_case {
  const char *archive;
  std::vector<int> answers;
  int result;
  std::vector<std::string> boxes;  // {own} and {out} expanded
};

void PrintTo(const multi_disk_case &c, std::ostream *os) {
  *os << c.archive;
}

// Multi-disk sets with ".ZIP" disk files. The test drive has no labelled
// disks: each switch asks for the disk and Ignore takes the drive as it is,
// so every "next disk" is the same file again, read from its start.
class MultiDiskSet : public ExtractorTest, public ::testing::WithParamInterface<multi_disk_case> {};

TEST_P(MultiDiskSet, SwitchesDisksAtShortReads) {
  const multi_disk_case &c = GetParam();
  const std::string out = extractor_start(c.archive);
  std::string own = fixture_path(c.archive);
  own.replace(own.rfind('.'), std::string::npos, ".exe");
  lstrcpynA(own_path, own.c_str(), sizeof own_path);
  multi_disk_set = 1;
  disks_named_exe = 0;
  const run_outcome run = run_with_boxes(c.answers);
  EXPECT_EQ(run.result, c.result);
  std::vector<std::string> expected, looks;
  for (const std::string &box : c.boxes) {
    expected.push_back(expand(box, own, out));
    // The disk prompt asks Abort, Retry or Ignore under the question mark;
    // a run's error box has OK and the stop icon.
    looks.push_back(box_look_of(box.rfind(kInsertDisk, 0) == 0
                                    ? MB_ABORTRETRYIGNORE | MB_ICONQUESTION
                                    : MB_OK | MB_ICONHAND));
  }
  EXPECT_EQ(run.boxes, expected);
  EXPECT_EQ(box_watch_looks(), looks);
  EXPECT_EQ(output_file, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, MultiDiskSet,
    ::testing::Values(
        // A signature cut short on one disk and again on the next: code 8.
        multi_disk_case{"md_tiny.zip",
                        {IDIGNORE, IDIGNORE},
                        RECOVER_FAILED,
                        {std::string(kInsertDisk) + "1.", std::string(kInsertDisk) + "2.",
                         std::string(kReadError) + "<8>"}},
        // A local header cut short on one disk and again on the next: code 3.
        multi_disk_case{"md_header.zip",
                        {IDIGNORE, IDIGNORE},
                        RECOVER_FAILED,
                        {std::string(kInsertDisk) + "1.", std::string(kInsertDisk) + "2.",
                         std::string(kReadError) + "<3>"}},
        // Data going on over the end of a disk's file: the bytes read are kept,
        // the rest comes from the next disk's start (here: the header bytes).
        multi_disk_case{"md_data.zip",
                        {IDIGNORE, IDIGNORE},
                        RECOVER_FAILED,
                        {std::string(kInsertDisk) + "1.", std::string(kInsertDisk) + "2.",
                         "ZIP damaged: file {out}\\cont.bin: Bad CRC 5ea8694d (should be "
                         "58c932f5).  Possible cause: file transfer error."}},
        // Abort at the prompt for the next disk: no further box.
        multi_disk_case{"md_data.zip",
                        {IDIGNORE, IDABORT},
                        RECOVER_FAILED,
                        {std::string(kInsertDisk) + "1.", std::string(kInsertDisk) + "2."}}),
    [](const ::testing::TestParamInfo<multi_disk_case> &info) {
      std::string name = info.param.archive;
      name = name.substr(0, name.find('.'));
      if (info.param.answers.back() == IDABORT) name += "_abort";
      return name;
    });

// The spanning marker and unknown bytes are passed over; the walk ends at
// the first central-directory header.
TEST_F(ExtractorTest, MultiDiskSetEndsAtTheCentralDirectory) {
  extractor_start("md_whole.zip");
  std::string own = fixture_path("md_whole.exe");
  lstrcpynA(own_path, own.c_str(), sizeof own_path);
  multi_disk_set = 1;
  disks_named_exe = 0;
  const run_outcome run = run_with_boxes({IDIGNORE});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.boxes, std::vector<std::string>{std::string(kInsertDisk) + "1."});
  EXPECT_EQ(files_unzipped, 10u);
  expect_tree_matches("md_whole.zip");
}

// Data that went on over a disk's end: 40 bytes from the first disk, the
// other 60 from the start of the next one.
TEST_F(ExtractorTest, MultiDiskDataGoOnFromTheNextDisksStart) {
  const std::string out = extractor_start("md_data.zip");
  lstrcpynA(own_path, fixture_path("md_data.exe").c_str(), sizeof own_path);
  multi_disk_set = 1;
  disks_named_exe = 0;
  run_with_boxes({IDIGNORE, IDIGNORE});
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += static_cast<char>(i);
  expected += read_whole_file(fixture_path("md_data.zip")).substr(0, 60);
  EXPECT_EQ(read_whole_file(out + "\\cont.bin"), expected);
}

// The archive behind other bytes, at the configured offset.
TEST_F(ExtractorTest, StartsAtTheConfiguredOffset) {
  extractor_start("behind_1000.zip");
  config_block.cfg_archive_offset = 1000;
  run_outcome run = run_with_boxes();
  EXPECT_EQ(run.result, 0);
  EXPECT_TRUE(run.boxes.empty());
  expect_tree_matches("behind_1000.zip");
}

// An offset that no seek can reach ends the run with message 37 before
// anything is read, 0xFFFFFFFF (which equals the failed seek's answer)
// included; the highest reachable one is sought and read from.
TEST_F(ExtractorTest, AnArchiveOffsetBeyondReachIsASeekFailure) {
  const std::string seek_failed = "I/O error on file.  Possible cause: file transfer error.";
  struct Case {
    uint32_t offset;
    std::string box;
  } cases[] = {
      {0xFFFFFFFFu, seek_failed},
      {0xFFFFFFFEu, seek_failed},
      {0x80000000u, seek_failed},
      // Reachable, but behind the file's end: the first signature is short.
      {0x7FFFFFFFu, std::string(kReadError) + "<9>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.offset);
    extractor_start("zip_stored.zip");
    config_block.cfg_archive_offset = c.offset;
    const run_outcome run = run_with_boxes();
    EXPECT_EQ(run.result, RECOVER_FAILED);
    EXPECT_EQ(run.boxes,
              std::vector<std::string>{expand(c.box, fixture_path("zip_stored.zip"), "")});
    EXPECT_EQ(box_watch_looks(), std::vector<std::string>{box_look_of(MB_OK | MB_ICONHAND)});
    EXPECT_EQ(files_unzipped, 0u);
    extractor_finish();
  }
}

}  // namespace
