// The text block: five strings read once from the own file, each cut at its
// destination's limit, missing ones empty, and a block that cannot be read
// whole reported as a damaged header.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/config_block.h"
#include "core/output_files.h"
#include "core/recovery.h"
#include "tests/support/win_extractor_fixture.h"
#include "tests/support/win_guarded_call.h"

namespace {

const char kHeaderCorrupt[] =
    "Ombrix Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error";

char block_file[MAX_PATH];

// Closes the input file and removes the file that prepare made.
void forget_block_file() {
  if (input_file != 0) _lclose(input_file);
  input_file = 0;
  if (block_file[0] != 0) DeleteFileA(block_file);
  block_file[0] = 0;
}

// Writes a file of 100 filler bytes, then the block, then a few archive bytes,
// opens it as the input file and points the configuration block at it.
void prepare(const std::string &block, uint32_t flags = 0) {
  forget_block_file();
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  char *path = block_file;
  GetTempFileNameA(folder, "txb", 0, path);
  std::string file(100, 'x');
  file += block;
  file += "PK..";
  HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(h, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
  CloseHandle(h);
  input_file = _lopen(path, OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_NE(input_file, HFILE_ERROR);
  config_block.cfg_text_block_offset = 100;
  config_block.cfg_archive_offset = static_cast<uint32_t>(100 + block.size());
  config_block.cfg_flags = flags;
  unzip_folder[0] = custom_caption[0] = option_text[0] = '\0';
  prompt_text = nullptr;
}

std::string nul_joined(std::initializer_list<std::string> parts) {
  std::string s;
  for (const std::string &p : parts) s += p + std::string(1, '\0');
  return s;
}

// Runs read_text_block; returns the texts of the boxes it showed (a damaged
// header shows one and returns through the recovery point).
std::vector<std::string> read_block(bool *recovered) {
  guarded_outcome outcome = guarded_call([] { read_text_block(); });
  *recovered = outcome.code != 0;
  return outcome.boxes;
}

class TextBlock : public ::testing::Test {
 protected:
  void TearDown() override { forget_block_file(); }
};

}  // namespace

TEST_F(TextBlock, TakesTheFiveStrings) {
  prepare(nul_joined({"C:\\Out", "unused", "Proceed?", "My caption", "-opts"}),
          SFX_FLAG_CUSTOM_CAPTION);
  bool recovered;
  EXPECT_TRUE(read_block(&recovered).empty());
  EXPECT_FALSE(recovered);
  EXPECT_STREQ(unzip_folder, "C:\\Out");
  ASSERT_NE(prompt_text, nullptr);
  EXPECT_STREQ(prompt_text, "Proceed?");
  EXPECT_STREQ(custom_caption, "My caption");
  EXPECT_STREQ(option_text, "-opts");
}

TEST_F(TextBlock, EdgeCases) {
  const std::string folder_260(260, 'f'), prompt_513(513, 'p'), caption_64(64, 'c');
  const std::string options_511(511, 'o');
  struct Case {
    const char *name;
    std::string block;
    uint32_t flags;
    std::string folder, prompt, caption, options;  // prompt "": none
  } cases[] = {
      {"caption only under its flag", nul_joined({".", "", "", "cap", "o"}), 0, ".", "", "", "o"},
      {"a blank is a prompt", nul_joined({"", "", " ", "", ""}), 0, "", " ", "", ""},
      {"missing terminators read as empty", std::string("abc"), 0, "abc", "", "", ""},
      {"empty block", std::string(), 0, "", "", "", ""},
      {"long strings are cut at their limits",
       nul_joined({std::string(300, 'f'), "", std::string(600, 'p'), std::string(70, 'c')}),
       SFX_FLAG_CUSTOM_CAPTION, folder_260, prompt_513, caption_64, ""},
      // Each limit, then one character more.
      {"strings at their limits are whole",
       nul_joined({folder_260, "", prompt_513, caption_64, "o"}), SFX_FLAG_CUSTOM_CAPTION,
       folder_260, prompt_513, caption_64, "o"},
      {"strings one past their limits are cut",
       nul_joined({folder_260 + "F", "", prompt_513 + "P", caption_64 + "C", "o"}),
       SFX_FLAG_CUSTOM_CAPTION, folder_260, prompt_513, caption_64, "o"},
      {"option text at its limit is whole", nul_joined({"", "", "", "", options_511}), 0, "", "",
       "", options_511},
      {"option text one past its limit is cut", nul_joined({"", "", "", "", options_511 + "O"}), 0,
       "", "", "", options_511},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    prepare(c.block, c.flags);
    bool recovered;
    EXPECT_TRUE(read_block(&recovered).empty());
    EXPECT_EQ(unzip_folder, c.folder);
    EXPECT_EQ(prompt_text != nullptr ? prompt_text : "", c.prompt);
    EXPECT_EQ(custom_caption, c.caption);
    EXPECT_EQ(option_text, c.options);
  }
}

TEST_F(TextBlock, NoOffsetMeansNoTextBlock) {
  prepare(nul_joined({"x", "", "p", "", ""}));
  config_block.cfg_text_block_offset = 0;
  bool recovered;
  EXPECT_TRUE(read_block(&recovered).empty());
  EXPECT_STREQ(unzip_folder, "");
  EXPECT_EQ(prompt_text, nullptr);
}

TEST_F(TextBlock, LimitOfTheBlockSize) {
  prepare(std::string(1255, 'a') + std::string(1, '\0'));
  bool recovered;
  EXPECT_TRUE(read_block(&recovered).empty());
  EXPECT_EQ(std::string(unzip_folder), std::string(260, 'a'));

  prepare(std::string(1256, 'a') + std::string(1, '\0'));
  std::vector<std::string> boxes = read_block(&recovered);
  EXPECT_TRUE(recovered);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], kHeaderCorrupt);
}

TEST_F(TextBlock, UnreadableBlocksAreAHeaderCorruption) {
  struct Case {
    const char *name;
    uint32_t text_offset, archive_offset;
  } cases[] = {
      {"text block behind the archive", 200, 100},
      {"block runs past the end of the file", 100, 1000},
      // Offsets that no seek reaches, 0xFFFFFFFF (the failed seek's answer)
      // among them, are refused before any seek.
      {"offset 0xFFFFFFFF", 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"offset 0xFFFFFFF0", 0xFFFFFFF0u, 0xFFFFFFFFu},
      {"offset 0x80000000", 0x80000000u, 0x80000010u},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    prepare("abc");
    config_block.cfg_text_block_offset = c.text_offset;
    config_block.cfg_archive_offset = c.archive_offset;
    bool recovered;
    std::vector<std::string> boxes = read_block(&recovered);
    EXPECT_TRUE(recovered);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], kHeaderCorrupt);
  }
}

// A file laid out as the builder lays out a self-extracting file: program
// bytes, the text block, the archive. An option text longer than 511
// characters is cut at 511, and the archive behind the block extracts.
TEST_F(ExtractorTest, TheOptionTextIsCutAtItsLimit) {
  const std::vector<std::string> expected = fixture_expectation("long_options.sfx");
  ASSERT_EQ(expected.size(), 3u);
  extractor_start("long_options.sfx");
  config_block.cfg_text_block_offset = static_cast<uint32_t>(std::stoul(expected[0]));
  config_block.cfg_archive_offset = static_cast<uint32_t>(std::stoul(expected[1]));
  const std::string destination = unzip_folder;
  bool recovered;
  EXPECT_TRUE(read_block(&recovered).empty());
  EXPECT_FALSE(recovered);
  EXPECT_EQ(std::string(option_text), expected[2]);
  EXPECT_EQ(lstrlenA(option_text), 511);
  EXPECT_STREQ(unzip_folder, "C:\\Dest");

  lstrcpynA(unzip_folder, destination.c_str(), sizeof unzip_folder);
  const run_outcome run = run_with_boxes();
  EXPECT_EQ(run.result, 0);
  EXPECT_TRUE(run.boxes.empty());
  expect_tree_matches("zip_stored.zip");
}
