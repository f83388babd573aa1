// A user runs a self-extracting file and works through its main dialog.
#include "tests/e2e/e2e_support.h"

#include <commctrl.h>

#include <utility>

namespace {

enum { CTL_UNZIP = 1, CTL_CLOSE = 2, CTL_INTRO = 101, CTL_OVERWRITE = 102, CTL_HELP = 104 };
enum { CTL_FOLDER_EDIT = 106, CTL_STATUS = 109, CTL_ABOUT = 112, CTL_RUN_ARCHIVER = 113 };
enum { CTL_BROWSE = 115 };
enum { CTL_METER = 201 };

const char *const kIntro =
    "To unzip all files in %s to the specified folder press the Unzip button.";

std::string formatted(const char *format, const std::string &insert) {
  char text[1024];
  wsprintfA(text, format, insert.c_str());
  return text;
}

// The texts that the main dialog's status line receives, also the last one,
// which the dialog may take along when it ends at once: status_spy.dll,
// hooked into the program's thread, appends them to the file that the
// program's environment variable E2E_STATUS_LOG names.
class status_log {
 public:
  explicit status_log(std::string path) : path_(std::move(path)) {}
  status_log(const status_log &) = delete;
  status_log &operator=(const status_log &) = delete;
  ~status_log() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (module_) FreeLibrary(module_);
  }
  const std::string &path() const { return path_; }
  bool watch(HWND dialog) {
    module_ = LoadLibraryA(helper_file("status_spy.dll").c_str());
    using installer = HHOOK (*)(DWORD);
    const installer install = reinterpret_cast<installer>(reinterpret_cast<void *>(
        module_ ? GetProcAddress(module_, "install_status_spy") : nullptr));
    hook_ = install ? install(GetWindowThreadProcessId(dialog, nullptr)) : nullptr;
    return hook_ != nullptr;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> lines;
    std::string all = read_file(path_);
    for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(all.substr(start, end - start));
    return lines;
  }

 private:
  std::string path_;
  HMODULE module_ = nullptr;
  HHOOK hook_ = nullptr;
};

// The default button of a dialog, as DM_GETDEFID gives it, or 0.
int default_button(HWND dialog) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutA(dialog, DM_GETDEFID, 0, 0, SMTO_NORMAL, 5000, &answer);
  return HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : 0;
}

// A button's push-button style: BS_DEFPUSHBUTTON or BS_PUSHBUTTON.
LONG button_style(HWND dialog, int id) {
  return GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK;
}

// A click on a button or check box, as the control takes it from the mouse.
void click(HWND dialog, int id) {
  PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

class AttendedRun : public StubTest {};

TEST_F(AttendedRun, ShowsTheDialogUnzipsAndAsksBeforeOverwriting) {
  temp_folder home, destination;
  const std::string exe = place("attended.exe", home.path());
  run(exe, {"", "", {{"TMP", destination.path()}}});
  HWND dialog = main_dialog("attended.exe");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(item_text(dialog, CTL_INTRO), formatted(kIntro, "attended.exe"));
  EXPECT_EQ(item_text(dialog, CTL_FOLDER_EDIT), destination.path());
  EXPECT_EQ(item_checked(dialog, CTL_OVERWRITE), BST_UNCHECKED);
  EXPECT_EQ(item_text(dialog, CTL_STATUS), "");
  EXPECT_TRUE(item_visible(dialog, CTL_BROWSE));
  EXPECT_FALSE(item_visible(dialog, CTL_METER));
  const struct {
    int id;
    const char *caption;
  } captions[] = {{CTL_UNZIP, "&Unzip"},
                  {CTL_RUN_ARCHIVER, "Run &Ombrix"},
                  {CTL_CLOSE, "&Close"},
                  {CTL_ABOUT, "&About"},
                  {CTL_HELP, "&Help"},
                  {CTL_BROWSE, "&Browse..."},
                  {CTL_OVERWRITE, "&Overwrite files without prompting"}};
  for (const auto &c : captions) EXPECT_EQ(item_text(dialog, c.id), c.caption);
  EXPECT_EQ(default_button(dialog), CTL_UNZIP);
  save_screenshot(e2e_file("attended_dialog.bmp"));

  const int files = archive_file_count("zip_deflated.zip");
  const std::string result = std::to_string(files) + " file(s) unzipped successfully";
  press(dialog, CTL_UNZIP);
  ASSERT_TRUE(answer_box(result, MB_OK, IDOK));
  EXPECT_EQ(item_text(dialog, CTL_STATUS), result);
  EXPECT_TRUE(holds_archive(destination.path(), "zip_deflated.zip"));
  // After the run a person can press Unzip again: the button itself is
  // enabled (a posted command would reach a disabled one too).
  EXPECT_TRUE(wait_until([&] { return item_enabled(dialog, CTL_UNZIP); }, kWait));

  // A second Unzip into the same folder asks before each existing file:
  // Yes restores the first, No keeps the others as they were changed.
  const std::string readme = destination / "readme.txt", exact = destination / "exact2048.bin";
  const std::string original_readme = read_file(readme);
  ASSERT_TRUE(write_file(readme, "changed"));
  ASSERT_TRUE(write_file(exact, "changed too"));
  press(dialog, CTL_UNZIP);
  ASSERT_TRUE(
      answer_box("File " + readme + " already exists.  Overwrite file?", MB_YESNOCANCEL, IDYES));
  ASSERT_TRUE(
      answer_box("File " + exact + " already exists.  Overwrite file?", MB_YESNOCANCEL, IDNO));
  for (int i = 2; i < files; ++i) {
    HWND box = programs_.back()->wait_window(kTitle, kWait);
    ASSERT_TRUE(box);
    EXPECT_NE(box_text(box).find("already exists.  Overwrite file?"), std::string::npos);
    EXPECT_EQ(box_look(box), box_look_of(MB_YESNOCANCEL));
    press(box, IDNO);
    wait_until([&] { return !IsWindow(box); }, kWait);
  }
  ASSERT_TRUE(answer_box("1 file(s) unzipped successfully", MB_OK, IDOK));
  // The file overwritten after Yes is the entry's again, times included.
  EXPECT_TRUE(holds_archive(destination.path(), "zip_deflated.zip", {"exact2048.bin"}));
  EXPECT_EQ(read_file(readme), original_readme);
  EXPECT_EQ(read_file(exact), "changed too");

  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

// The overwrite bit of the option flags alone ticks the check box, and
// Unzip then replaces an existing file without asking. All the bits that
// have no meaning, set together, change nothing: the box starts unticked,
// Unzip asks, and the dialog keeps its usual title and stays open.
TEST_F(AttendedRun, OverwriteFlagTicksTheBoxAndOtherBitsChangeNothing) {
  struct Case {
    const char *fixture;
    bool ticked;
  } cases[] = {
      {"overwrite_flag.exe", true},
      {"unlisted_flags.exe", false},
  };
  const std::string result =
      std::to_string(archive_file_count("zip_deflated.zip")) + " file(s) unzipped successfully";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    temp_folder home, destination;
    const std::string readme = destination / "readme.txt";
    ASSERT_TRUE(write_file(readme, "changed"));
    run(place(c.fixture, home.path()), {"", "", {{"TMP", destination.path()}}});
    HWND dialog = main_dialog(c.fixture);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(item_checked(dialog, CTL_OVERWRITE), c.ticked ? BST_CHECKED : BST_UNCHECKED);
    press(dialog, CTL_UNZIP);
    if (!c.ticked) {
      ASSERT_TRUE(answer_box("File " + readme + " already exists.  Overwrite file?", MB_YESNOCANCEL,
                             IDYES));
    }
    ASSERT_TRUE(answer_box(result, MB_OK, IDOK));
    EXPECT_TRUE(holds_archive(destination.path(), "zip_deflated.zip"));
    press(dialog, CTL_CLOSE);
    EXPECT_TRUE(ends_cleanly());
  }
}

// An empty folder field: "No folder specified." and no run. The dialog stays,
// Unzip is enabled again, and Close is the default button, which Enter
// presses.
TEST_F(AttendedRun, EmptyFolderIsReportedAndNothingRuns) {
  temp_folder home;
  run(place("attended.exe", home.path()));
  HWND dialog = main_dialog("attended.exe");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(default_button(dialog), CTL_UNZIP);
  set_field(dialog, CTL_FOLDER_EDIT, "");
  press(dialog, CTL_UNZIP);
  HWND box = programs_.back()->wait_window(kTitle, kWait);
  ASSERT_TRUE(box);
  save_screenshot(e2e_file("no_folder.bmp"));
  ASSERT_TRUE(answer_box("No folder specified.", MB_ICONERROR, IDOK));
  EXPECT_TRUE(wait_until([&] { return item_enabled(dialog, CTL_UNZIP); }, kWait));
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(default_button(dialog), CTL_CLOSE);
  EXPECT_EQ(button_style(dialog, CTL_CLOSE), BS_DEFPUSHBUTTON);
  EXPECT_EQ(button_style(dialog, CTL_UNZIP), BS_PUSHBUTTON);
  // Nothing was unzipped, here or in the folder the field showed before.
  EXPECT_EQ(count_files(home.path()), 1u);
  EXPECT_EQ(count_files(temp_.path()), 0u);
  EXPECT_EQ(programs_.back()->window_titles().size(), 1u);
  press_key(dialog, VK_RETURN);
  EXPECT_TRUE(ends_cleanly());
}

// The overwrite check box alone decides whether an existing file is asked
// about: as it comes up (from the option flag), or after one click on it.
TEST_F(AttendedRun, OverwriteCheckBoxDecidesWhetherToAsk) {
  struct Case {
    const char *fixture;
    int shown;  // the box as the dialog comes up
    bool click;
    bool asks;
  } cases[] = {
      {"attended.exe", BST_UNCHECKED, false, true},
      {"attended.exe", BST_UNCHECKED, true, false},
      {"overwrite_flag.exe", BST_CHECKED, false, false},
      {"overwrite_flag.exe", BST_CHECKED, true, true},
  };
  const int files = archive_file_count("zip_deflated.zip");
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + (c.click ? ", clicked" : ""));
    temp_folder home, destination;
    const std::string readme = destination / "readme.txt";  // the archive's first entry
    ASSERT_TRUE(write_file(readme, "changed"));
    run(place(c.fixture, home.path()), {"", "", {{"TMP", destination.path()}}});
    HWND dialog = main_dialog(c.fixture);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(item_checked(dialog, CTL_OVERWRITE), c.shown);
    if (c.click) {
      click(dialog, CTL_OVERWRITE);
      EXPECT_TRUE(
          wait_until([&] { return item_checked(dialog, CTL_OVERWRITE) != c.shown; }, kWait));
    }
    press(dialog, CTL_UNZIP);
    if (c.asks) {
      ASSERT_TRUE(
          answer_box("File " + readme + " already exists.  Overwrite file?", MB_YESNOCANCEL, IDNO));
    }
    ASSERT_TRUE(
        answer_box(std::to_string(c.asks ? files - 1 : files) + " file(s) unzipped successfully",
                   MB_OK, IDOK));
    if (c.asks) {
      EXPECT_EQ(read_file(readme), "changed");
    } else {
      EXPECT_TRUE(holds_archive(destination.path(), "zip_deflated.zip"));
    }
    press(dialog, CTL_CLOSE);
    EXPECT_TRUE(ends_cleanly());
  }
}

// Under a double-byte code page (the ctest entry of this name with "_cp932"
// runs it under the Japanese one) a folder holding a double-byte character
// whose trail byte is "\" is refused with its box, and the dialog stays for
// another folder; the same lead byte with another trail byte is a folder
// like any other.
TEST_F(AttendedRun, DoubleByteFolderHoldingASeparatorIsRefused) {
  if (!IsDBCSLeadByte(0x83)) GTEST_SKIP() << "code page " << GetACP() << " is single-byte";
  temp_folder home, base;
  run(place("attended.exe", home.path()));
  HWND dialog = main_dialog("attended.exe");
  ASSERT_TRUE(dialog);
  struct Case {
    std::string folder;
    bool refused;
  } cases[] = {{base / "\x83\x5C\\dir", true}, {base / "\x83\x41", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.folder);
    set_field(dialog, CTL_FOLDER_EDIT, c.folder);
    ASSERT_EQ(item_text(dialog, CTL_FOLDER_EDIT), c.folder);
    press(dialog, CTL_UNZIP);
    if (c.refused) {
      ASSERT_TRUE(programs_.back()->wait_window(kTitle, kWait));
      save_screenshot(e2e_file("unsupported_folder.bmp"));
      ASSERT_TRUE(answer_box(
          "The selected folder contains unsupported\ncharacters, please choose a different folder.",
          MB_ICONERROR, IDOK));
      EXPECT_TRUE(wait_until([&] { return item_enabled(dialog, CTL_UNZIP); }, kWait));
      EXPECT_EQ(default_button(dialog), CTL_CLOSE);
      EXPECT_EQ(count_files(base.path()), 0u);
      EXPECT_EQ(count_files(temp_.path()), 0u);
    } else {
      ASSERT_TRUE(answer_box(
          std::to_string(archive_file_count("zip_deflated.zip")) + " file(s) unzipped successfully",
          MB_OK, IDOK));
      EXPECT_TRUE(holds_archive(c.folder, "zip_deflated.zip"));
    }
  }
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

// Cancel at an overwrite question aborts the run: the status line says
// "Unzip Aborted" and the dialog ends; nothing more is written.
TEST_F(AttendedRun, CancelAtAnOverwriteQuestionAbortsAndEndsTheDialog) {
  temp_folder home, destination;
  status_log status(temp_ / "status.log");
  const std::string readme = destination / "readme.txt";  // the archive's first entry
  ASSERT_TRUE(write_file(readme, "changed"));
  run(place("attended.exe", home.path()),
      {"", "", {{"TMP", destination.path()}, {"E2E_STATUS_LOG", status.path()}}});
  HWND dialog = main_dialog("attended.exe");
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(status.watch(dialog));
  press(dialog, CTL_UNZIP);
  ASSERT_TRUE(
      answer_box("File " + readme + " already exists.  Overwrite file?", MB_YESNOCANCEL, IDCANCEL));
  EXPECT_TRUE(ends_cleanly());
  const std::vector<std::string> texts = status.texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "Unzip Aborted");
  EXPECT_EQ(read_file(readme), "changed");
  EXPECT_EQ(count_files(destination.path()), 1u);
}

// The caption names the program unless the setup title flag is set; the
// intro names it only up to 24 characters, and the caption names it whole.
TEST_F(AttendedRun, CaptionAndIntroNameTheProgram) {
  const char *const this_file = "this self-extractor file";
  struct Case {
    const char *fixture, *name, *caption, *insert, *screenshot;
  } cases[] = {
      {"attended.exe", "attended.exe", "Ombrix Self-Extractor - attended.exe", "attended.exe",
       nullptr},
      {"setup_title.exe", "setup_title.exe", "Setup",  // no custom caption flag: not taken
       "setup_title.exe", nullptr},
      {"setup_caption.exe", "setup_caption.exe", "Tests Setup", "setup_caption.exe", nullptr},
      {"attended.exe", "twenty-four-chars-ok.exe",
       "Ombrix Self-Extractor - twenty-four-chars-ok.exe", "twenty-four-chars-ok.exe",
       "intro_24.bmp"},
      {"attended.exe", "twenty-five-chars-cut.exe",
       "Ombrix Self-Extractor - twenty-five-chars-cut.exe", this_file, "intro_25.bmp"},
      {"setup_caption.exe", "twenty-five-chars-cut.exe", "Tests Setup", this_file, nullptr},
  };
  temp_folder home;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    driven_program &program = run(place(c.fixture, home.path(), c.name));
    HWND dialog = program.wait_window(c.caption, kWait);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(item_text(dialog, CTL_INTRO), formatted(kIntro, c.insert));
    if (c.screenshot) {
      // Painted whole first: the dialog may have come up a moment ago.
      RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      save_screenshot(e2e_file(c.screenshot));
    }
    press(dialog, CTL_CLOSE);
    EXPECT_TRUE(ends_cleanly());
  }
}

TEST_F(AttendedRun, HelpAndAboutShowTheirTexts) {
  temp_folder home;
  run(place("attended.exe", home.path()));
  HWND dialog = main_dialog("attended.exe");
  ASSERT_TRUE(dialog);
  press(dialog, CTL_HELP);
  EXPECT_TRUE(answer_box(
      formatted("To unzip all files in %s press the \"Unzip\" button. Files will be unzipped to "
                "the folder specified in the \"Unzip To Folder\" field. This folder will be "
                "created if it does not exist.\n\nYou can also unzip this file with a standard zip "
                "utility like Ombrix or PKUNZIP.",
                "attended.exe"),
      MB_OK, IDOK));
  press(dialog, CTL_ABOUT);
  EXPECT_TRUE(answer_box(
      "Ombrix Self-Extractor for 32-bit Windows\n\nThis program unpacks the Zip archive that "
      "travels inside it into the folder of your choice. Pick a folder, then press Unzip.\n\n"
      "Made with the Ombrix archiver, https://ombrix.example/",
      MB_OK, IDOK));
  EXPECT_TRUE(IsWindow(dialog));
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

// While a box of the dialog or the folder browser is up, Unzip posted to the
// dialog by another program is ignored, and Close ends the dialog only once
// that window has gone.
TEST_F(AttendedRun, CommandsPostedBehindABoxOrTheBrowserWaitForIt) {
  struct Case {
    int command;
    const char *title;  // of the window it shows
    int answer;
  } cases[] = {
      {CTL_ABOUT, kTitle, IDOK},
      {CTL_HELP, kTitle, IDOK},
      {CTL_RUN_ARCHIVER, kTitle, IDOK},  // no full archiver registered: message 27
      {CTL_BROWSE, "Browse for Folder", IDCANCEL},
  };
  temp_folder home;
  const std::string exe = place("attended.exe", home.path());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    temp_folder destination;
    driven_program &program = run(exe, {"", "", {{"TMP", destination.path()}}});
    HWND dialog = main_dialog("attended.exe");
    ASSERT_TRUE(dialog);
    press(dialog, c.command);
    HWND window = program.wait_window(c.title, kWait);
    ASSERT_TRUE(window);
    press(dialog, CTL_UNZIP);
    press(dialog, CTL_CLOSE);
    EXPECT_FALSE(wait_until([&] { return program.window_titles().size() != 2; }, 1500))
        << program.window_titles().size() << " windows";
    EXPECT_TRUE(IsWindowVisible(dialog));
    press(window, c.answer);
    EXPECT_TRUE(ends_cleanly());
    EXPECT_EQ(count_files(destination.path()), 0u);
  }
}

// The folder field takes 260 characters, and a 261st typed is not taken: a
// backspace behind it leaves 259.
TEST_F(AttendedRun, FolderFieldTakes260Characters) {
  temp_folder home;
  run(place("attended.exe", home.path()));
  HWND dialog = main_dialog("attended.exe");
  ASSERT_TRUE(dialog);
  set_field(dialog, CTL_FOLDER_EDIT, "");
  const std::string folder = "C:\\" + std::string(257, 'f');
  ASSERT_EQ(folder.size(), 260u);
  type_into(dialog, CTL_FOLDER_EDIT, folder);
  EXPECT_TRUE(wait_until([&] { return item_text(dialog, CTL_FOLDER_EDIT) == folder; }, kWait))
      << item_text(dialog, CTL_FOLDER_EDIT).size() << " characters";
  type_into(dialog, CTL_FOLDER_EDIT, "g\b");
  EXPECT_TRUE(wait_until(
      [&] { return item_text(dialog, CTL_FOLDER_EDIT) == folder.substr(0, 259); }, kWait))
      << item_text(dialog, CTL_FOLDER_EDIT).size() << " characters";
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

struct text_search {
  const std::string &text;
  bool found;
};

BOOL CALLBACK match_child_text(HWND child, LPARAM param) {
  auto *search = reinterpret_cast<text_search *>(param);
  search->found = IsWindowVisible(child) && window_text(child) == search->text;
  return !search->found;
}

// Whether a child window of window shows text.
bool has_text(HWND window, const std::string &text) {
  text_search search{text, false};
  EnumChildWindows(window, match_child_text, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A tree view's item next to item in the direction given (TVGN_...), or null.
HTREEITEM tree_item(HWND tree, UINT direction, HTREEITEM item = nullptr) {
  DWORD_PTR next = 0;
  SendMessageTimeoutA(tree, TVM_GETNEXTITEM, direction, reinterpret_cast<LPARAM>(item), SMTO_NORMAL,
                      5000, &next);
  return reinterpret_cast<HTREEITEM>(next);
}

// Selects the first folder of the browser's tree that the browser lets the
// user pick (OK enabled), among the items under its root and one level
// deeper; false when there is none.
bool pick_a_folder(HWND browser) {
  HWND tree = FindWindowExA(browser, nullptr, WC_TREEVIEWA, nullptr);
  if (!tree) return false;
  DWORD_PTR ignored = 0;
  const auto picks = [&](HTREEITEM item) {
    SendMessageTimeoutA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item),
                        SMTO_NORMAL, 5000, &ignored);
    return wait_until([&] { return item_enabled(browser, IDOK); }, 200);
  };
  HTREEITEM root = nullptr;
  if (!wait_until([&] { return (root = tree_item(tree, TVGN_ROOT)) != nullptr; }, kWait))
    return false;
  for (HTREEITEM item = tree_item(tree, TVGN_CHILD, root); item;
       item = tree_item(tree, TVGN_NEXT, item)) {
    if (picks(item)) return true;
    SendMessageTimeoutA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item), SMTO_NORMAL,
                        5000, &ignored);
    for (HTREEITEM inner = tree_item(tree, TVGN_CHILD, item); inner;
         inner = tree_item(tree, TVGN_NEXT, inner))
      if (picks(inner)) return true;
  }
  return false;
}

// Browse opens the shell's folder browser with the dialog's title line;
// cancelling it leaves the folder field as it was.
TEST_F(AttendedRun, BrowseCancelledKeepsTheFolder) {
  temp_folder home, destination;
  run(place("attended.exe", home.path()), {"", "", {{"TMP", destination.path()}}});
  HWND dialog = main_dialog("attended.exe");
  ASSERT_TRUE(dialog);
  for (int round = 0; round < 2; ++round) {
    press(dialog, CTL_BROWSE);
    HWND browser = programs_.back()->wait_window("Browse for Folder", kWait);
    ASSERT_TRUE(browser);
    if (round == 0) save_screenshot(e2e_file("browse.bmp"));
    EXPECT_TRUE(has_text(browser, "Unzip to Folder:"));  // its title line
    press(browser, IDCANCEL);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(browser); }, kWait));
    EXPECT_EQ(item_text(dialog, CTL_FOLDER_EDIT), destination.path());
  }
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

// OK in the folder browser puts the folder picked there into the field.
TEST_F(AttendedRun, BrowsePickedFolderReplacesTheField) {
  temp_folder home, destination;
  run(place("attended.exe", home.path()), {"", "", {{"TMP", destination.path()}}});
  HWND dialog = main_dialog("attended.exe");
  ASSERT_TRUE(dialog);
  press(dialog, CTL_BROWSE);
  HWND browser = programs_.back()->wait_window("Browse for Folder", kWait);
  ASSERT_TRUE(browser);
  ASSERT_TRUE(pick_a_folder(browser));
  save_screenshot(e2e_file("browse_picked.bmp"));
  press(browser, IDOK);
  ASSERT_TRUE(wait_until([&] { return !IsWindow(browser); }, kWait));
  const std::string picked = item_text(dialog, CTL_FOLDER_EDIT);
  EXPECT_NE(picked, destination.path());
  const DWORD attributes = GetFileAttributesA(picked.c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      << picked;
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

// Started through its short 8.3 path, the program still names itself by its
// long file name.
TEST_F(AttendedRun, ShortProgramPathShowsTheLongName) {
  temp_folder home;
  const std::string exe = place("long program name.exe", home.path());
  char short_path[MAX_PATH];
  ASSERT_GT(GetShortPathNameA(exe.c_str(), short_path, MAX_PATH), 0u);
  ASSERT_EQ(std::string(short_path).find("long program name"), std::string::npos) << short_path;
  run(short_path);
  HWND dialog = main_dialog("long program name.exe");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(item_text(dialog, CTL_INTRO), formatted(kIntro, "long program name.exe"));
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
}

}  // namespace
