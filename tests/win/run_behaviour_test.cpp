// What a user sees during a run, on real archives, with the extraction
// started from the command handler of a real modal dialog as the Unzip
// command starts it: a failure's one box and the return to the dialog, the
// abort question, the meter's positions and the status line's texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/archive_walk.h"
#include "core/config_block.h"
#include "core/entry_data.h"
#include "core/output_files.h"
#include "core/recovery.h"
#include "tests/support/win_box_look.h"
#include "tests/support/win_extractor_fixture.h"
#include "tests/support/win_message_box.h"
#include "tests/support/win_stand_in_dialog.h"

namespace {

const char kAbortQuestion[] = "Abort unzip operation?";

std::vector<std::string> one(const std::string &text) {
  return std::vector<std::string>{text};
}

// 1 when nothing holds the file open: it can be opened with every kind of
// sharing denied.
bool nobody_holds(const std::string &path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::string expected_bytes(const char *archive, const std::string &name) {
  for (const expected_entry &entry : manifest_entries(archive)) {
    if (entry.name == name) return read_whole_file(fixture_path(entry.data_file.c_str()));
  }
  ADD_FAILURE() << "no manifest line for " << name;
  return {};
}

// A failure during a run while the dialog exists (and the main routine's
// recovery point is empty, as while its dialog runs): the error box, owned by
// the dialog, then back in the dialog's handler with the run's result; the
// program goes on (a test that ended the process would print no report and
// fail).
TEST_F(ExtractorTest, AFailureInADialogReturnsToTheDialogWithOneBox) {
  struct Case {
    const char *archive;
    std::vector<int> answers;
    int result;
    std::string box;
  } cases[] = {
      {"bad_crc.zip",
       {},
       RECOVER_FAILED,
       "ZIP damaged: file {out}\\bad.txt: Bad CRC 002eb087 (should be 00c0ffee).  Possible "
       "cause: file transfer error."},
      {"bad_signature.zip",
       {},
       RECOVER_FAILED,
       "Invalid ZIP header.  Possible cause: file transfer error."},
      {"method12.zip", {}, RECOVER_FAILED, "Unsupported compression method"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string out = extractor_start(c.archive);
    ASSERT_EQ(recovery_point, nullptr);
    const stand_in_run run = run_in_stand_in_dialog({c.answers});
    EXPECT_TRUE(run.returned_to_dialog);
    EXPECT_EQ(run.result, c.result);
    std::string box = c.box;
    if (box.find("{out}") != std::string::npos) box.replace(box.find("{out}"), 5, out);
    EXPECT_EQ(run.boxes, one(box));
    EXPECT_EQ(box_watch_looks(), one(box_look_of(MB_OK | MB_ICONHAND)));
    ASSERT_EQ(run.box_owners.size(), 1u);
    EXPECT_EQ(run.box_owners[0], run.dialog) << "the box belongs to the dialog";
    EXPECT_TRUE(run.recovery_point_restored);
    EXPECT_EQ(recovery_point, nullptr);
    EXPECT_EQ(extracting, 0u);
    EXPECT_EQ(output_file, 0);
    extractor_finish();
  }
}

// Cancel at the overwrite question inside the dialog: result 1, only the
// question, back in the dialog.
TEST_F(ExtractorTest, CancelInADialogReturnsToTheDialog) {
  const std::string out = extractor_start("single2049.zip");
  write_old_file(out + "\\payload.bin");
  const stand_in_run run = run_in_stand_in_dialog({{IDCANCEL}});
  EXPECT_TRUE(run.returned_to_dialog);
  EXPECT_EQ(run.result, RECOVER_CANCELLED);
  EXPECT_EQ(run.boxes, one("File " + out + "\\payload.bin already exists.  Overwrite file?"));
  EXPECT_EQ(box_watch_looks(), one(box_look_of(MB_YESNOCANCEL)));
  expect_old_file(out + "\\payload.bin");
}

// A key press while a large entry is written asks "Abort unzip operation?".
// Yes: the run's result is RECOVER_FAILED with no error box, the file stays
// as far as it was written (32 full buffers when the key came with the first
// meter step), and nothing holds it open. No: the run goes on to a complete,
// correct file.
TEST_F(ExtractorTest, AKeyPressDuringARunAsksWhetherToAbort) {
  struct Case {
    const char *archive;
    const char *entry;
    uint32_t total;
  } cases[] = {{"single200000.zip", "payload.bin", 200000},  // stored
               {"far_reach.zip", "far.bin", 140062 + 6}};    // deflated
  for (const Case &c : cases) {
    SCOPED_TRACE(c.archive);
    const std::string wanted = expected_bytes(c.archive, c.entry);

    extractor_start(c.archive, c.total);
    stand_in_options yes;
    yes.answers = {IDYES};
    yes.meter_shown = 1;
    yes.key_at_first_meter_step = true;
    stand_in_run run = run_in_stand_in_dialog(yes);
    EXPECT_TRUE(run.returned_to_dialog);
    EXPECT_EQ(run.result, RECOVER_FAILED);
    EXPECT_EQ(run.boxes, one(kAbortQuestion));
    EXPECT_EQ(box_watch_looks(), one(box_look_of(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)));
    EXPECT_EQ(output_file, 0);
    const std::string path = output_file_path(c.entry);
    EXPECT_TRUE(nobody_holds(path)) << "the partly written file is closed";
    const std::string written = read_whole_file(path);
    EXPECT_EQ(written.size(), 32u * 2048);
    EXPECT_TRUE(written == wanted.substr(0, written.size())) << "the part written is right";
    EXPECT_EQ(files_unzipped, 0u);
    extractor_finish();

    extractor_start(c.archive, c.total);
    stand_in_options no = yes;
    no.answers = {IDNO};
    run = run_in_stand_in_dialog(no);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.boxes, one(kAbortQuestion)) << "one question for one key press";
    expect_tree_matches(c.archive);  // every file complete, right and with its times
    extractor_finish();
  }
}

// The positions that the meter receives during a run: a step each time the
// flushed full buffers have grown by another 64 KB, at the share of the
// configuration's total, 0 when that total is 0, never above 100; none while
// the meter is hidden.
TEST_F(ExtractorTest, TheMeterReceivesTheShareOfTheTotalAtEveryStep) {
  // The flushed bytes at each step, worked out from the entries' sizes:
  // every entry's full output buffers count, its last partial one does not.
  std::vector<uint32_t> steps;
  uint32_t flushed = 0, last_step = 0;
  uint32_t sum = 0;
  for (const expected_entry &entry : manifest_entries("progress.zip")) {
    if (entry.kind != "file") continue;
    sum += entry.size;
    for (uint32_t b = 0; b < entry.size / 2048; ++b) {
      flushed += 2048;
      if (flushed - last_step >= 65536) {
        last_step = flushed;
        steps.push_back(flushed);
      }
    }
  }
  ASSERT_EQ(steps.size(), 3u);

  struct Case {
    uint32_t total;
    uint32_t shown;
  } cases[] = {{sum, 1}, {0, 1}, {100000, 1}, {sum, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + (c.shown ? " shown" : " hidden"));
    std::vector<int> expected;
    for (uint32_t step : steps) {
      if (!c.shown) break;
      const uint64_t share = c.total == 0 ? 0 : uint64_t{step} * 100 / c.total;
      expected.push_back(static_cast<int>(share > 100 ? 100 : share));
    }
    extractor_start("progress.zip", c.total);
    stand_in_options options;
    options.meter_shown = c.shown;
    const stand_in_run run = run_in_stand_in_dialog(options);
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(run.meter_positions, expected);
    for (int position : run.meter_positions) EXPECT_LE(position, 100);
    expect_tree_matches("progress.zip");
    extractor_finish();
  }
}

// The status line during a run: "Unzipping" and the file name of each entry
// with data, at the start of its data (an empty file deflated has two bytes
// of data); an entry of compressed size 0 changes nothing, so the last one
// leaves the name before it there. While the meter stands in its place the
// status line receives nothing.
TEST_F(ExtractorTest, TheStatusLineNamesEachFileWithData) {
  extractor_start("progress.zip", 250010);
  stand_in_run run = run_in_stand_in_dialog({});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.status_texts,
            (std::vector<std::string>{"Unzipping big1.bin", "Unzipping big2.txt",
                                      "Unzipping empty deflated.txt", "Unzipping small.txt"}));
  EXPECT_EQ(run.status_after, "Unzipping small.txt");
  extractor_finish();

  extractor_start("progress.zip", 250010);
  stand_in_options meter;
  meter.meter_shown = 1;
  run = run_in_stand_in_dialog(meter);
  EXPECT_EQ(run.result, 0);
  EXPECT_TRUE(run.status_texts.empty());
  EXPECT_EQ(run.status_after, "");
}

}  // namespace
