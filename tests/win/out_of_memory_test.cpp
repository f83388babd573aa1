// Memory that cannot be had: the decoder's tables during a run, and the
// password dialog's template block. Each ends with its fixed text in the
// stop box.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crypt.h"
#include "core/entry_data.h"
#include "core/recovery.h"
#include "tests/support/win_box_look.h"
#include "tests/support/win_extractor_fixture.h"
#include "tests/support/win_failing_allocation.h"
#include "tests/support/win_guarded_call.h"
#include "tests/support/win_message_box.h"
#include "ui/password_dialog.h"

namespace {

// The first entry is Deflate data: its file is made, then the decoder asks
// for its first table and gets none.
TEST_F(ExtractorTest, NoMemoryForDecodingTablesEndsTheRun) {
  const std::string out = extractor_start("zip_deflated.zip");
  run_outcome run;
  int failures = 0;
  {
    failing_local_alloc no_memory(0);
    ASSERT_TRUE(no_memory.armed());
    run = run_with_boxes();
    failures = no_memory.failures();
  }
  EXPECT_EQ(run.result, RECOVER_FAILED);
  EXPECT_EQ(run.boxes, std::vector<std::string>{"not enough memory"});
  EXPECT_EQ(box_watch_looks(), std::vector<std::string>{box_look_of(MB_OK | MB_ICONHAND)});
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(files_unzipped, 0u);
  EXPECT_TRUE(file_exists(out + "\\readme.txt"));
}

// The 600-byte block into which the template is expanded: no dialog, the
// box, and the way out through the recovery point.
TEST(NoMemory, ForThePasswordTemplateEndsWithItsBox) {
  const uint32_t was_encrypted = entry_encrypted;
  entry_encrypted = 1;
  guarded_outcome outcome{};
  int failures = 0;
  {
    failing_local_alloc no_memory(600);
    ASSERT_TRUE(no_memory.armed());
    outcome = guarded_call([] { ask_password(nullptr); });
    failures = no_memory.failures();
  }
  entry_encrypted = was_encrypted;
  EXPECT_EQ(outcome.code, RECOVER_FAILED);
  EXPECT_EQ(outcome.boxes, std::vector<std::string>{"no memory for resources"});
  EXPECT_EQ(outcome.looks, std::vector<std::string>{box_look_of(MB_OK | MB_ICONHAND)});
  EXPECT_EQ(failures, 1);
}

}  // namespace
