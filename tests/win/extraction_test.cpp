// Whole extraction runs through run_extraction over archives made by zip, 7z
// and python's zipfile: every file's bytes and times, the counts and the
// progress steps.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/archive_walk.h"
#include "core/config_block.h"
#include "core/entry_data.h"
#include "core/output_files.h"
#include "core/recovery.h"
#include "tests/support/win_box_look.h"
#include "tests/support/win_extractor_fixture.h"
#include "tests/support/win_message_box.h"

namespace {

const char kPassword[] = "Secret pass";

struct good_archive {
  const char *archive;
  const char *password;
};

void PrintTo(const good_archive &c, std::ostream *os) {
  *os << c.archive;
}

class GoodArchive : public ExtractorTest, public ::testing::WithParamInterface<good_archive> {};

TEST_P(GoodArchive, ExtractsEveryFileWithItsBytesAndTimes) {
  const good_archive &c = GetParam();
  extractor_start(c.archive);
  extractor_set_password(c.password);
  const run_outcome run = run_with_boxes();
  EXPECT_EQ(run.result, 0);
  EXPECT_TRUE(run.boxes.empty()) << (run.boxes.empty() ? "" : run.boxes[0]);
  EXPECT_EQ(extracting, 0u);
  EXPECT_EQ(output_file, 0);
  uint32_t files = 0;
  for (const expected_entry &entry : manifest_entries(c.archive)) files += entry.kind == "file";
  EXPECT_EQ(files_unzipped, files);
  expect_tree_matches(c.archive);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, GoodArchive,
    ::testing::Values(
        good_archive{"zip_stored.zip", nullptr}, good_archive{"zip_deflated.zip", nullptr},
        // Bit 3: check byte from the time, a data descriptor behind each entry.
        good_archive{"zip_encrypted.zip", kPassword},
        // Bit 0 only: check byte from the CRC.
        good_archive{"sevenzip_encrypted.zip", kPassword}, good_archive{"py_stored.zip", nullptr},
        good_archive{"py_deflated.zip", nullptr}, good_archive{"pk00_prefixed.zip", nullptr},
        good_archive{"odd_dates.zip", nullptr}, good_archive{"single2048.zip", nullptr},
        good_archive{"single2049.zip", nullptr}, good_archive{"single200000.zip", nullptr},
        // Back-references of distance 32768 right after short ones, at and
        // across the window's end, against zlib's output.
        good_archive{"far_reach.zip", nullptr},
        // Comments behind central-directory headers and behind the end record.
        good_archive{"comments.zip", nullptr},
        // Stored and deflated entries, empty ones, a folder.
        good_archive{"progress.zip", nullptr},
        // A Deflate stream ending before its compressed size, the rest
        // read with it in one refill: the walk goes on behind the entry.
        good_archive{"early_end_small.zip", nullptr},
        // A folder entry with bit 3: its data descriptor is passed over.
        good_archive{"folder_descriptor.zip", nullptr},
        // Every general-purpose flag bit but 0 and 3.
        good_archive{"other_flag_bits.zip", nullptr}),
    [](const ::testing::TestParamInfo<good_archive> &info) {
      std::string name = info.param.archive;
      name = name.substr(0, name.find('.'));
      return name;
    });

// Full output buffers count as progress, the last partial one does not; the
// meter steps at every further 64 KB.
TEST_F(ExtractorTest, CountsFullBuffersAndStepsEvery64Kilobytes) {
  struct Case {
    const char *archive;
    uint32_t bytes_done, bytes_at_last_step, output_count;
  } cases[] = {
      {"single2048.zip", 2048, 0, 0},  // one flush, no partial write
      {"single2049.zip", 2048, 0, 1},  // one flush and a 1-byte partial write
      {"single200000.zip", 97 * 2048, 3 * METER_STEP, 200000 - 97 * 2048},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.archive);
    extractor_start(c.archive, 200000);
    const run_outcome run = run_with_boxes();
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(bytes_done, c.bytes_done);
    EXPECT_EQ(bytes_at_last_step, c.bytes_at_last_step);
    EXPECT_EQ(output_count, c.output_count);
    EXPECT_EQ(files_unzipped, 1u);
  }
}

TEST(MeterPosition, IsAShareOfTheTotalWithoutOverflowOrDivisionByZero) {
  struct Case {
    uint32_t done, total;
    uint16_t position;
  } cases[] = {
      {0, 0, 0},
      {123456, 0, 0},
      {50, 100, 50},
      {99, 100, 99},
      {100, 100, 100},
      {101, 100, 100},  // never past the range
      {200, 100, 100},
      {1, 3, 33},  // a total below the range
      {43000000, 86000000, 50},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 100},
      {3000000000u, 4000000000u, 75},
      {0xFFFFFFFFu, 1, 100},
  };
  for (const Case &c : cases) {
    bytes_done = c.done;
    config_block.cfg_total_size = c.total;
    EXPECT_EQ(meter_position(), c.position) << c.done << " of " << c.total;
  }
}

TEST(Signatures, AreAssembledFromTheirTails) {
  assemble_signatures();
  struct Case {
    const char *signature;
    char third, fourth;
  } cases[] = {{sig_local_header, 3, 4},
               {sig_central_header, 1, 2},
               {sig_end_record, 5, 6},
               {sig_span_marker, 7, 8},
               {sig_single_span_marker, '0', '0'}};
  for (const Case &c : cases) {
    const std::string expected = {'P', 'K', c.third, c.fourth, '\0'};
    EXPECT_EQ(std::string(c.signature, 5), expected);
  }
}

// A second run starts again at the archive's first entry.
TEST_F(ExtractorTest, SecondRunStartsAgainAtTheFirstEntry) {
  extractor_start("py_deflated.zip");
  overwrite_all = 1;
  for (int run = 0; run < 2; ++run) {
    const run_outcome outcome = run_with_boxes();
    EXPECT_EQ(outcome.result, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_EQ(files_unzipped, 10u);
  }
  expect_tree_matches("py_deflated.zip");
}

// The driver's recovery point is gone after the run: the previous one is
// active again.
TEST_F(ExtractorTest, RestoresThePreviousRecoveryPoint) {
  extractor_start("bad_signature.zip");
  jmp_buf outer;
  recovery_point = &outer;
  EXPECT_EQ(run_with_boxes().result, RECOVER_FAILED);
  EXPECT_EQ(recovery_point, &outer);
  EXPECT_EQ(run_with_boxes({}).result, RECOVER_FAILED);
  EXPECT_EQ(recovery_point, &outer);
  recovery_point = nullptr;
}

// A folder entry that carries data: the data is passed over and the walk
// goes on behind it. A name ending in a backslash is a folder entry as well.
TEST_F(ExtractorTest, FolderEntryWithDataIsPassedOver) {
  struct Case {
    const char *archive, *folder;
  } cases[] = {
      {"folder_data.zip", "folder"},
      {"backslash_folder.zip", "tools"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string out = extractor_start(c.archive);
    const run_outcome run = run_with_boxes();
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.boxes.empty()) << (run.boxes.empty() ? "" : run.boxes[0]);
    EXPECT_TRUE(folder_exists(out + "\\" + c.folder));
    EXPECT_EQ(files_unzipped, 1u);
    expect_tree_matches(c.archive);
    EXPECT_EQ(read_whole_file(out + "\\after.txt"), "after\n");
    extractor_finish();
  }
}

// check_write_and_poll under a recovery point: 0 when it returned.
int guarded_write_check(int32_t written) {
  jmp_buf point;
  recovery_point = &point;
  int code = 0;
  if (setjmp(point) == 0) {
    check_write_and_poll(written);
  } else {
    code = recovery_code;
  }
  recovery_point = nullptr;
  return code;
}

// A write that falls short ends the run with the output path in the text,
// also when the path is as long as an output path can be.
TEST_F(ExtractorTest, ShortWriteEndsWithTheWriteError) {
  extractor_start("single2048.zip");
  const std::string long_name = "C:\\" + std::string(MAX_OUTPUT_PATH_LENGTH - 3, 'w');
  struct Case {
    int32_t written;
    std::string name;
    int code;
  } cases[] = {{-1, "C:\\out\\a.txt", RECOVER_FAILED},
               {5, long_name, RECOVER_FAILED},
               {10, "C:\\out\\a.txt", 0}};
  for (const Case &c : cases) {
    lstrcpynA(current_output_name, c.name.c_str(), sizeof current_output_name);
    output_count = 10;
    box_watch_start({});
    const int code = guarded_write_check(c.written);
    const std::vector<std::string> boxes = box_watch_stop();
    EXPECT_EQ(code, c.code);
    if (c.code == 0) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], "Error writing to " + c.name + ".  Possible cause: disk full.");
      EXPECT_EQ(box_watch_looks(), std::vector<std::string>{box_look_of(MB_OK | MB_ICONHAND)});
    }
  }
}

// In memory mode a flush only empties the count: the expansion runs on
// contiguously, and nothing counts as progress.
TEST_F(ExtractorTest, MemoryModeFlushOnlyResetsTheCount) {
  extractor_start("single2048.zip");
  uint8_t destination[4096];
  memory_mode = 1;
  output_cursor = destination + 2048;
  output_count = OUTPUT_BUFFER_SIZE;
  bytes_done = 7;
  flush_output_buffer();
  memory_mode = 0;
  EXPECT_EQ(output_count, 0u);
  EXPECT_EQ(output_cursor, destination + 2048);
  EXPECT_EQ(bytes_done, 7u);
}

}  // namespace
