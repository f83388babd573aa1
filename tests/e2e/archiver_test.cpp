// "Run &Ombrix": the full archiver found through its registered open
// command, here a stand-in that records its command line.
#include "tests/e2e/e2e_support.h"

namespace {

enum { CTL_CLOSE = 2, CTL_RUN_ARCHIVER = 113 };
const char *const kCommandKey = "ombrix\\shell\\open\\command";
const char *const kNotFound =
    "Ombrix not found on your system.\n\nOmbrix is the full Zip archiver from which this "
    "self-extractor comes: it creates, opens, tests and updates Zip archives, adds and removes "
    "files, and builds self-extracting files of its own. You can get it at https://ombrix.example/";

// Sets the registered open command (or removes the key for null) and
// removes the key again at scope exit.
class registered_command {
 public:
  explicit registered_command(const char *value) {
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "ombrix");
    if (value) RegSetValueA(HKEY_CLASSES_ROOT, kCommandKey, REG_SZ, value, lstrlenA(value));
  }
  ~registered_command() { RegDeleteTreeA(HKEY_CLASSES_ROOT, "ombrix"); }
};

class RunArchiver : public StubTest {};

TEST_F(RunArchiver, StartsTheRegisteredProgramOnTheOwnFile) {
  temp_folder home;
  const std::string folder = home / "stand in";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string archiver = folder + "\\archiver.exe";
  ASSERT_TRUE(CopyFileA(helper_file("e2e_helper.exe").c_str(), archiver.c_str(), FALSE));
  // Unquoted, in a folder whose name holds ".exe": the path does not end there.
  const std::string dotted_folder = home / "tools.exe.d";
  ASSERT_TRUE(CreateDirectoryA(dotted_folder.c_str(), nullptr));
  const std::string dotted = dotted_folder + "\\archiver.exe";
  ASSERT_TRUE(CopyFileA(helper_file("e2e_helper.exe").c_str(), dotted.c_str(), FALSE));
  const std::string exe = place("attended.exe", home.path());
  struct Case {
    std::string command, program;
  } cases[] = {{"\"" + archiver + "\" \"%1\"", archiver},
               {archiver + " %1", archiver},
               {archiver, archiver},
               {dotted + " %1", dotted}};
  for (const Case &c : cases) {
    const std::string &command = c.command;
    registered_command key(command.c_str());
    run(exe);
    HWND dialog = main_dialog("attended.exe");
    ASSERT_TRUE(dialog);
    press(dialog, CTL_RUN_ARCHIVER);
    EXPECT_TRUE(ends_cleanly()) << command;
    const std::string recorded = c.program + ".cmdline";
    // The record appears whole, but the stand-in may hold it for a moment.
    std::string line;
    ASSERT_TRUE(wait_until([&] { return !(line = read_file(recorded)).empty(); }, kWait))
        << command;
    const std::string argument = " \"" + exe + "\"";
    EXPECT_TRUE(line.size() > argument.size() &&
                line.compare(line.size() - argument.size(), argument.size(), argument) == 0)
        << command << " -> " << line;
    DeleteFileA(recorded.c_str());
  }
}

TEST_F(RunArchiver, MissingOrUnsafeCommandsAreNotFound) {
  temp_folder home;
  const std::string exe = place("attended.exe", home.path());
  // A program of the bare name beside the self-extracting file must not run.
  const std::string planted = home / "archiver.exe";
  ASSERT_TRUE(CopyFileA(helper_file("e2e_helper.exe").c_str(), planted.c_str(), FALSE));
  const std::string missing = home / "no such folder\\archiver.exe";
  // "X:archiver.exe" names the planted program in the current folder of the
  // self-extracting file's drive: its own folder.
  const std::string drive_relative = home.path().substr(0, 2) + "archiver.exe %1";
  // The planted program's full path behind a quotation mark that is never closed.
  const std::string unclosed = "\"" + planted;
  for (const char *command :
       {static_cast<const char *>(nullptr), "", "archiver.exe %1", "archiver.exe", missing.c_str(),
        drive_relative.c_str(), unclosed.c_str()}) {
    registered_command key(command);
    run(exe);
    HWND dialog = main_dialog("attended.exe");
    ASSERT_TRUE(dialog);
    press(dialog, CTL_RUN_ARCHIVER);
    EXPECT_TRUE(answer_box(kNotFound, MB_OK, IDOK)) << (command ? command : "(no key)");
    EXPECT_TRUE(IsWindow(dialog));
    press(dialog, CTL_CLOSE);
    EXPECT_TRUE(ends_cleanly());
    EXPECT_FALSE(file_exists(planted + ".cmdline")) << command;
  }
}

}  // namespace
