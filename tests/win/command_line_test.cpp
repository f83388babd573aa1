// The command line: the argument text after the program name, "-info"
// anywhere, and the first switch's AUTO or NOAUTO with the folder that may
// follow AUTO.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "core/command_line.h"
#include "core/config_block.h"
#include "tests/support/win_guarded_call.h"

namespace {

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    load_messages();
    saved_auto_ = auto_mode;
    lstrcpyA(saved_folder_, unzip_folder);
  }
  void TearDown() override {
    auto_mode = saved_auto_;
    lstrcpyA(unzip_folder, saved_folder_);
  }

 private:
  uint32_t saved_auto_ = 0;
  char saved_folder_[UNZIP_FOLDER_LENGTH + 1] = {};
};

struct switch_case {
  const char *arguments;
  uint32_t auto_before;
  uint32_t auto_after;
  std::string folder_after;  // "=" : unchanged
};

TEST_F(CommandLine, SwitchesSetUnattendedModeAndFolder) {
  const switch_case cases[] = {
      {"/auto c:\\x", 0, 1, "c:\\x"},  // upper-casing stops at the blank
      {"-AUTO c:\\x", 0, 1, "c:\\x"},
      {"/Auto c:\\x", 0, 1, "c:\\x"},
      {"/auto \"c:\\my files\" more", 0, 1, "c:\\my files"},
      {"/auto c:\\my files ", 0, 1, "c:\\my files "},
      {"/auto \"c:\\my files", 0, 1, "c:\\my files"},
      {"/auto", 0, 1, "="},
      {"/auto   ", 0, 1, "="},
      {"/auto \"\"", 0, 1, ""},
      {"/auto .", 0, 1, "."},
      {"/noauto", 1, 0, "="},
      {"/noauto c:\\x", 1, 0, "="},
      {"/noautomatic", 1, 0, "="},
      {"/automatic", 0, 1, "MATIC"},
      {"/autoc:\\x", 0, 1, std::string("C\x1a\\X")},
      {"/auto\"c:\\x\"", 0, 1,
       std::string("\x02"
                   "C\x1a\\X\x02")},
      // Each word with its last byte changed, and with its first byte
      // changed, in lower, upper and mixed case: no switch at all.
      {"/autx c:\\x", 0, 0, "="},
      {"-AUTX c:\\x", 0, 0, "="},
      {"/AutX c:\\x", 0, 0, "="},
      {"/xuto c:\\x", 0, 0, "="},
      {"-XUTO c:\\x", 0, 0, "="},
      {"/Xuto c:\\x", 0, 0, "="},
      {"/noautx c:\\x", 1, 1, "="},
      {"-NOAUTX", 1, 1, "="},
      {"/NoAutX", 1, 1, "="},
      {"/xoauto c:\\x", 1, 1, "="},
      {"-XOAUTO", 1, 1, "="},
      {"/XoAuto", 1, 1, "="},
      {"/x /auto", 0, 0, "="},
      {"c:/data /auto", 0, 0, "="},
      {"--auto", 0, 0, "="},
      {"/ auto c:\\x", 1, 1, "="},  // no word directly behind the switch character
      {"/aut", 0, 0, "="},
      {"", 1, 1, "="},
      {"no switch at all", 0, 0, "="},
  };
  for (const switch_case &c : cases) {
    SCOPED_TRACE(c.arguments);
    auto_mode = c.auto_before;
    lstrcpyA(unzip_folder, "before");
    char text[400];
    lstrcpyA(text, c.arguments);
    parse_command_line(text);
    EXPECT_EQ(auto_mode, c.auto_after);
    EXPECT_EQ(std::string(unzip_folder), c.folder_after == "=" ? "before" : c.folder_after);
  }
}

TEST_F(CommandLine, ShortSwitchIsNotUpperCased) {
  char text[] = "/aut";
  parse_command_line(text);
  EXPECT_STREQ(text, "/aut");
}

// A folder of any length is cut to what the folder field holds, and nothing
// behind unzip_folder is written: 260 characters are taken whole, and one
// more is dropped.
TEST_F(CommandLine, LongFolderIsCutAt260Characters) {
  for (const size_t length : {260, 261, 3000}) {
    for (const bool quoted : {false, true}) {
      SCOPED_TRACE(testing::Message() << length << (quoted ? " quoted" : ""));
      std::string folder = "c:\\" + std::string(length - 3, 'f');
      std::string text = std::string("/auto ") + (quoted ? "\"" : "") + folder;
      auto_mode = 0;
      parse_command_line(&text[0]);
      EXPECT_EQ(auto_mode, 1u);
      EXPECT_EQ(std::string(unzip_folder), folder.substr(0, 260));
    }
  }
}

// The argument text is what follows the program name. Past each line's
// terminator lies text that would show if the cut read on.
TEST(ArgumentText, FollowsTheProgramName) {
  const struct {
    std::string line, arguments;
  } cases[] = {
      // After a quoted name the text begins with what follows the quote.
      {"\"c:\\my setup.exe\" /auto c:\\x", " /auto c:\\x"},
      {"\"setup.exe\"/auto", "/auto"},
      {"\"\" /auto", " /auto"},
      // Only the first blank after an unquoted name is skipped.
      {"setup.exe /auto", "/auto"},
      {"setup.exe  /auto", " /auto"},
      {"setup.exe\t-info x", "x"},  // a tab is no blank
      {" /auto x", "x"},            // the search starts at the second character
      {"setup.exe", ""},
      {"\"setup.exe\"", ""},
      {"\"setup.exe /auto", ""},  // without a closing quote the line is all name
      {"\"", ""},
      {"", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("line: " + c.line);
    std::string buffer = c.line + '\0' + "-info /auto read on" + '\0';
    const char *text = argument_text(&buffer[0]);
    const bool in_line = text >= buffer.data() && text <= buffer.data() + c.line.size();
    EXPECT_TRUE(in_line) << "the text begins past the line's terminator";
    if (in_line) {
      EXPECT_EQ(std::string(text), c.arguments);
    }
  }
}

TEST_F(CommandLine, InfoIsFoundAnywhereAndCaseSensitively) {
  const struct {
    const char *arguments;
    int found;
  } cases[] = {
      {"-info", 1},
      {"x-infoy", 1},
      {"/auto c:\\setup-info", 1},
      {"/auto -info", 1},
      {"-INFO", 0},
      {"-Info", 0},
      {"-inf", 0},
      {"", 0},
      {"info -inf o", 0},
      // The last byte changed (in its case only), and the first one.
      {"-infO", 0},
      {"/info", 0},
      {"/auto c:\\setup_info", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(has_info_switch(c.arguments), c.found);
  }
}

}  // namespace
