// What the program takes from its surroundings: the default folder from the
// environment, its own folder as ".", and no DLL from where it was started.
#include "tests/e2e/e2e_support.h"

namespace {

enum { CTL_UNZIP = 1, CTL_CLOSE = 2, CTL_FOLDER_EDIT = 106 };

class Environment : public StubTest {
 protected:
  // What a test put on drive R: goes again, also when it failed part-way;
  // its program is ended first.
  void TearDown() override {
    StubTest::TearDown();
    empty_folder("R:");
  }
};

TEST_F(Environment, DefaultFolderComesFromTmpTempOrTheWindowsFolder) {
  temp_folder home;
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string tmp = temp_ / "from tmp", temp = temp_ / "from temp";
  struct Case {
    std::string tmp, temp, expected;
  } cases[] = {
      {tmp + "\\", temp, tmp},  // one trailing backslash is dropped
      {"", temp, temp},
      {"", "", std::string(windows) + "\\TEMP"},
  };
  const std::string exe = place("attended.exe", home.path());
  for (const Case &c : cases) {
    run(exe, {"", "", {{"TMP", c.tmp}, {"TEMP", c.temp}}});
    HWND dialog = main_dialog("attended.exe");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(item_text(dialog, CTL_FOLDER_EDIT), c.expected) << c.tmp << "|" << c.temp;
    press(dialog, CTL_CLOSE);
    EXPECT_TRUE(ends_cleanly());
  }
}

// Drive R: is mapped to a folder of the build tree for the tests. The
// program in its root works in the root, also when the drive's remembered
// folder (the "=R:" variable of the environment) is another one.
TEST_F(Environment, DotFolderAtADriveRootIsTheRoot) {
  const std::string root = "R:\\";
  const DWORD attributes = GetFileAttributesA(root.c_str());
  ASSERT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      << "drive R: is not mapped";
  ASSERT_EQ(count_files("R:"), 0u) << "the drive's folder holds what an earlier run left";
  temp_folder scratch;  // the program starts elsewhere
  const std::string exe = place("dot_folder.exe", "R:");
  for (const std::string remembered : {"", "R:\\docs"}) {
    SCOPED_TRACE("remembered folder: " + remembered);
    if (!remembered.empty()) {
      CreateDirectoryA(remembered.c_str(), nullptr);
      ASSERT_EQ(GetFileAttributesA(remembered.c_str()),
                static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    }
    run(exe, {"", scratch.path(), {{"=R:", remembered}}});
    HWND dialog = main_dialog("dot_folder.exe");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(item_text(dialog, CTL_FOLDER_EDIT), root);
    press(dialog, CTL_UNZIP);
    EXPECT_TRUE(answer_box("6 file(s) unzipped successfully", MB_OK, IDOK));
    press(dialog, CTL_CLOSE);
    EXPECT_TRUE(ends_cleanly());
    EXPECT_TRUE(holds_archive("R:", "zip_deflated.zip"));
    remove_tree("R:\\docs");
    for (const char *name : {"readme.txt", "exact2048.bin", "exact2049.bin", "empty.txt"}) {
      SetFileAttributesA((root + name).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA((root + name).c_str());
    }
  }
}

// A "shell32.dll" planted beside the program and in the current folder is
// never loaded, even when Wine is told to prefer a native copy.
TEST_F(Environment, PlantedShell32IsNeverLoaded) {
  temp_folder program_folder, current_folder;
  const std::string plant = helper_file("shell32.dll");
  for (const temp_folder *folder : {&program_folder, &current_folder})
    ASSERT_TRUE(CopyFileA(plant.c_str(), (*folder / "shell32.dll").c_str(), FALSE));
  const auto loaded = [&] {
    return file_exists(program_folder / "shell32.dll.loaded") ||
           file_exists(current_folder / "shell32.dll.loaded");
  };

  // The plant works: a program that loads "shell32.dll" by name gets it.
  {
    wine_app_setting setting("probe.exe", "DllOverrides", "shell32", "native,builtin");
    const std::string probe = program_folder / "probe.exe";
    ASSERT_TRUE(CopyFileA(helper_file("e2e_helper.exe").c_str(), probe.c_str(), FALSE));
    run(probe, {"load-shell32"});
    ASSERT_TRUE(ends_cleanly());
    ASSERT_TRUE(loaded()) << "the planted DLL is not found by a plain load; the test cannot fail";
    DeleteFileA((program_folder / "shell32.dll.loaded").c_str());
    DeleteFileA((current_folder / "shell32.dll.loaded").c_str());
  }

  wine_app_setting setting("planted.exe", "DllOverrides", "shell32", "native,builtin");
  const std::string exe = place("attended.exe", program_folder.path(), "planted.exe");
  run(exe, {"", current_folder.path()});
  HWND dialog = main_dialog("planted.exe");
  ASSERT_TRUE(dialog);
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
  EXPECT_FALSE(loaded());
}

}  // namespace
