// Start-up as the user meets it: the command line, the prompt, and the
// refusals of damaged or incomplete files.
#include "tests/e2e/e2e_support.h"

#include <stdlib.h>

#include <set>

namespace {

enum { CTL_UNZIP = 1, CTL_CLOSE = 2, CTL_INTRO = 101, CTL_FOLDER_EDIT = 106, CTL_STATUS = 109 };
enum { CTL_BROWSE = 115 };
const WPARAM kReportFonts = 0x464F4E54;  // asks status_spy.dll's font hook for its report

const char *const kHeaderCorrupt =
    "Ombrix Self-Extractor header corrupt.  Possible cause:  bad disk or file transfer error";
const char *const kDamaged =
    "Zip file is damaged, truncated, or has been changed since it was created.   If you "
    "downloaded this file, try downloading again.";
const char *const kIncomplete =
    "This is an incomplete self-extractor;\nplease re-create the file and try again.";
const char *const kInfo = "Made by the end-to-end tests.\nSecond line.";

class Startup : public StubTest {};

TEST_F(Startup, UnattendedRunsUnzipWithoutTheUser) {
  temp_folder home, target;
  const std::string blank_folder = target / "with blank";
  struct Case {
    const char *fixture;
    std::string arguments, folder;
  } cases[] = {
      {"attended.exe", "/auto " + (target / "plain"), target / "plain"},
      {"attended.exe", "-AUTO \"" + blank_folder + "\" ignored words", blank_folder},
      {"attended.exe", "/auto", temp_.path()},  // the default folder
      {"auto_flag.exe", "", temp_.path()},
      // Near copies of the marker ahead of the configuration block leave
      // the stub CRC check passing.
      {"near_markers.exe", "/auto " + (target / "near"), target / "near"},
      // A stored stub CRC of 0 turns the check off: a changed byte passes.
      {"crc_off_changed.exe", "/auto " + (target / "crc_off"), target / "crc_off"},
      // A completion word of 0x100: complete, though its low byte is 0.
      {"complete_high_byte.exe", "/auto " + (target / "high"), target / "high"},
      // The folder's closing quote comes early; the rest of a long line is dropped.
      {"attended.exe", "/auto \"" + (target / "long") + "\"" + std::string(300, 'x'),
       target / "long"},
      // NOAUTO with its last or its first byte changed is no switch.
      {"auto_flag.exe", "/noautx", temp_.path()},
      {"auto_flag.exe", "-XOAUTO", temp_.path()},
      // "." with its last or first byte changed is a folder of that name in
      // the program's folder, not the program's folder itself.
      {"attended.exe", "/auto .x", home / ".x"},
      {"attended.exe", "/auto ,", home / ","},
  };
  for (const Case &c : cases) {
    run(place(c.fixture, home.path()), {c.arguments});
    EXPECT_TRUE(ends_cleanly()) << c.arguments;
    EXPECT_TRUE(holds_archive(c.folder, "zip_deflated.zip")) << c.arguments;
    remove_tree(c.folder);
    CreateDirectoryA(temp_.path().c_str(), nullptr);
  }
}

// NOAUTO, and near copies of the words with their last or first byte
// changed, leave the dialog open with the default folder.
TEST_F(Startup, NoautoAndNearMissesKeepTheDialogOpen) {
  temp_folder home, target;
  struct Case {
    const char *fixture;
    std::string arguments;
  } cases[] = {
      {"auto_flag.exe", "/noauto c:\\ignored"},
      {"attended.exe", "/autx " + target.path()},
      {"attended.exe", "/Xuto " + target.path()},
      {"attended.exe", "-infO"},
      {"attended.exe", "/info"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments);
    run(place(c.fixture, home.path()), {c.arguments});
    HWND dialog = main_dialog(c.fixture);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(item_text(dialog, CTL_FOLDER_EDIT), temp_.path());
    Sleep(500);  // an unattended run would have started by now
    EXPECT_EQ(count_files(temp_.path()), 0u);
    EXPECT_EQ(count_files(target.path()), 0u);
    press(dialog, CTL_CLOSE);
    EXPECT_TRUE(ends_cleanly());
    // What a wrong run unzipped would fail the rows behind it too.
    for (const std::string &folder : {temp_.path(), target.path()}) {
      remove_tree(folder);
      CreateDirectoryA(folder.c_str(), nullptr);
    }
  }
}

// A folder of 300 characters is cut to 260, and the extraction works in
// exactly that folder: the first file's path then runs past what Windows
// accepts, and its box names the folder as cut; the program ends in order.
TEST_F(Startup, OverlongAutoFolderEndsInOrder) {
  temp_folder home;
  // Folders of 40 characters, then one long name in which the cut falls.
  std::string folder = temp_.path() + "\\";
  while (folder.size() + 41 < 240) folder += std::string(40, 'd') + "\\";
  folder.resize(300, 'e');
  const std::string used = folder.substr(0, 260);
  run(place("attended.exe", home.path()), {"/auto " + folder});
  const std::vector<std::string> texts =
      answer_boxes_to_the_end(1, [](HWND box, const std::string &) {
        EXPECT_EQ(box_look(box), box_look_of(MB_OK | MB_ICONHAND));
        return IDOK;
      });
  EXPECT_TRUE(ends_cleanly());
  EXPECT_EQ(texts, std::vector<std::string>{"Can't create output file: " + used + "\\readme.txt"});
  EXPECT_EQ(GetFileAttributesA(used.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  // Nothing was made beyond the first 260 characters of the folder.
  EXPECT_FALSE(file_exists(folder.substr(0, 261)));
}

TEST_F(Startup, InfoShowsTheOptionTextAndEnds) {
  temp_folder home;
  struct Case {
    const char *fixture, *arguments;
  } cases[] = {{"attended.exe", "-info"},
               {"attended.exe", "/auto c:\\setup-info"},
               {"incomplete.exe", "x-infoy"},
               {"prompt_yes_no.exe", "-info"}};
  for (const Case &c : cases) {
    run(place(c.fixture, home.path()), {c.arguments});
    EXPECT_TRUE(answer_box(kInfo, MB_OK, IDOK)) << c.fixture << " " << c.arguments;
    EXPECT_TRUE(ends_cleanly());
  }
}

// The program name is cut off the command line however the caller wrote it:
// unquoted, followed by more blanks, alone, or not at all. The names written
// here hold "-info", so that any part of one left in the argument text would
// show the option text instead.
TEST_F(Startup, ProgramNameIsCutOffTheCommandLine) {
  temp_folder home, target;
  const std::string exe = place("attended.exe", home.path());
  const std::string probe = home / "probe.exe";
  ASSERT_TRUE(CopyFileA(helper_file("e2e_helper.exe").c_str(), probe.c_str(), FALSE));
  enum outcome { EXTRACTS, SHOWS_INFO, SHOWS_DIALOG };
  struct Case {
    std::string line;
    outcome result;
  } cases[] = {
      {"setup-info.exe /auto " + target.path(), EXTRACTS},
      {"\"my setup-info.exe\" /auto " + target.path(), EXTRACTS},
      {"setup.exe   -info", SHOWS_INFO},
      {"setup-info.exe", SHOWS_DIALOG},
      {"", SHOWS_DIALOG},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("command line: " + c.line);
    launch_options options(c.line);
    options.whole_line = true;
    // A program is handed the line as written here.
    run(probe, options);
    ASSERT_TRUE(ends_cleanly());
    ASSERT_EQ(read_file(probe + ".cmdline"), c.line);

    run(exe, options);
    if (c.result == EXTRACTS) {
      EXPECT_TRUE(ends_cleanly());
      EXPECT_TRUE(holds_archive(target.path(), "zip_deflated.zip"));
      remove_tree(target.path());
    } else if (c.result == SHOWS_INFO) {
      EXPECT_TRUE(answer_box(kInfo, MB_OK, IDOK));
      EXPECT_TRUE(ends_cleanly());
    } else {
      HWND dialog = main_dialog("attended.exe");
      ASSERT_TRUE(dialog);
      EXPECT_EQ(item_text(dialog, CTL_FOLDER_EDIT), temp_.path());
      press(dialog, CTL_CLOSE);
      EXPECT_TRUE(ends_cleanly());
    }
  }
}

TEST_F(Startup, PromptButtonsDecideWhetherTheDialogFollows) {
  temp_folder home;
  struct Case {
    const char *fixture, *title, *text;
    UINT flags;
    int answer, absent_button;
    bool dialog;
  } cases[] = {
      {"prompt_plain.exe", kTitle, "Read this first.", MB_OK, IDOK, IDCANCEL, true},
      {"prompt_ok.exe", kTitle, "Ready to unzip?", MB_OK, IDOK, IDCANCEL, true},
      {"prompt_yes_no.exe", "Tests Prompt", "Go on?", MB_YESNO, IDYES, IDOK, true},
      {"prompt_yes_no.exe", "Tests Prompt", "Go on?", MB_YESNO, IDNO, IDOK, false},
      {"prompt_ok_cancel.exe", kTitle, "Unzip now?", MB_OKCANCEL, IDOK, IDYES, true},
      {"prompt_ok_cancel.exe", kTitle, "Unzip now?", MB_OKCANCEL, IDCANCEL, IDYES, false},
  };
  for (const Case &c : cases) {
    driven_program &program = run(place(c.fixture, home.path()));
    HWND box = program.wait_window(c.title, kWait);
    ASSERT_TRUE(box) << c.fixture;
    EXPECT_EQ(box_text(box), c.text);
    // No icon and no owner. The box is also task-modal, which shows only in
    // other windows of the program's thread, and there are none yet.
    EXPECT_EQ(box_look(box), box_look_of(c.flags)) << c.fixture;
    EXPECT_FALSE(GetWindow(box, GW_OWNER)) << c.fixture;
    EXPECT_TRUE(GetDlgItem(box, c.answer)) << c.fixture;
    EXPECT_FALSE(GetDlgItem(box, c.absent_button)) << c.fixture;
    press(box, c.answer);
    if (c.dialog) {
      HWND dialog = main_dialog(c.fixture);
      ASSERT_TRUE(dialog) << c.fixture;
      press(dialog, CTL_CLOSE);
    }
    EXPECT_TRUE(ends_cleanly()) << c.fixture;
  }
}

TEST_F(Startup, DamagedFilesAreRefusedWithTheirMessage) {
  temp_folder home;
  struct Case {
    const char *fixture, *text;
  } cases[] = {
      {"crc_changed.exe", kHeaderCorrupt},
      {"signed_from_start.exe", kHeaderCorrupt},  // the checksum lies in the checked range
      {"offset_below_12.exe", kHeaderCorrupt},
      {"marker_at_end.exe", kHeaderCorrupt},
      // The end-record offset at bytes that are no signature, at the
      // archive's own local and central-directory headers, at "PK\x05\x07",
      // at "pK\x05\x06", and 0xFFFFFFFF where the input stands at the end record.
      {"end_moved.exe", kDamaged},
      {"end_at_local_header.exe", kDamaged},
      {"end_at_central_header.exe", kDamaged},
      {"end_at_last_byte_changed.exe", kDamaged},
      {"end_at_first_byte_lower.exe", kDamaged},
      {"end_offset_all_ones.exe", kDamaged},
      {"entry_changed.exe", kDamaged},
      {"incomplete.exe", kIncomplete},
  };
  for (const Case &c : cases) {
    run(place(c.fixture, home.path()));
    // The checks' error boxes and the main routine's refusals carry the same
    // stop icon (MB_ICONHAND is MB_ICONERROR).
    EXPECT_TRUE(answer_box(c.text, MB_OK | MB_ICONHAND, IDOK)) << c.fixture;
    EXPECT_TRUE(ends_cleanly()) << c.fixture;
  }
}

// Code signing appends its data and changes the header checksum; a stub CRC
// that starts behind the headers still holds.
TEST_F(Startup, SignedFileWithCrcAfterHeadersStillRuns) {
  temp_folder home, target;
  run(place("signed_after_headers.exe", home.path()), {"/auto " + target.path()});
  EXPECT_TRUE(ends_cleanly());
  EXPECT_TRUE(holds_archive(target.path(), "zip_deflated.zip"));
}

// Header offsets that no loader would accept: the running image is the same
// file with a sound offset, and its file on disk is replaced by the damaged
// one before it runs.
TEST_F(Startup, ImpossibleHeaderOffsetIsHeaderCorrupt) {
  for (const std::string damaged : {"headers_huge.exe", "headers_all_ones.exe"}) {
    temp_folder home;
    const std::string exe = place("loadable_" + damaged, home.path(), "swapped.exe");
    launch_options options;
    options.folder = home.path();
    options.environment = {{"TMP", temp_.path()}, {"TEMP", temp_.path()}};
    programs_.push_back(std::make_unique<driven_program>());
    const bool started = programs_.back()->start(exe, options, true);
    const DWORD error = GetLastError();
    ASSERT_TRUE(started) << exe << ": error " << error;
    ASSERT_TRUE(MoveFileA(exe.c_str(), (home / "running.exe").c_str())) << GetLastError();
    place(damaged, home.path(), "swapped.exe");
    programs_.back()->resume();
    EXPECT_TRUE(answer_box(kHeaderCorrupt, MB_OK | MB_ICONHAND, IDOK)) << damaged;
    EXPECT_TRUE(ends_cleanly()) << damaged;
  }
}

// Wine reports a Win32s version for a program set to "win31".
TEST_F(Startup, Win32sIsRefused) {
  wine_app_setting setting("win32s.exe", "", "Version", "win31");
  ASSERT_TRUE(setting.made());
  temp_folder home;
  const std::string exe = place("win32s.exe", home.path());
  run(exe, {"-info"});  // still answered first
  EXPECT_TRUE(answer_box(kInfo, MB_OK, IDOK));
  EXPECT_TRUE(ends_cleanly());
  run(exe);
  EXPECT_TRUE(answer_box("This 32-bit self-extracting Zip file requires Windows 95, 98 or NT",
                         MB_OK, IDOK));
  EXPECT_TRUE(ends_cleanly());
}

// Windows NT 3.51 ("nt351" in Wine) is of the NT line, so the program runs;
// its shell is older than the folder browser, so the dialog has no Browse.
// Windows 95 is of the other line, but from version 4 on: it runs, with
// Browse.
TEST_F(Startup, WindowsNt351RunsWithoutBrowseAndWindows95WithIt) {
  struct Case {
    const char *program, *version;
    bool browse;
  } cases[] = {
      {"nt351.exe", "nt351", false},
      {"win95.exe", "win95", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.version);
    wine_app_setting setting(c.program, "", "Version", c.version);
    ASSERT_TRUE(setting.made());
    temp_folder home;
    run(place("attended.exe", home.path(), c.program));
    HWND dialog = main_dialog(c.program);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(item_visible(dialog, CTL_BROWSE), c.browse);
    press(dialog, CTL_UNZIP);
    EXPECT_TRUE(answer_box("6 file(s) unzipped successfully", MB_OK, IDOK));
    press(dialog, CTL_CLOSE);
    EXPECT_TRUE(ends_cleanly());
    EXPECT_TRUE(holds_archive(temp_.path(), "zip_deflated.zip"));
    empty_folder(temp_.path());
  }
}

// The controls of the dialog whose font has the face "Helv", as the program
// itself sees them: status_spy.dll, hooked into its
// thread, writes each window's font face to the file log.
std::set<int> helv_controls(HWND dialog, const std::string &log) {
  std::set<int> ids;
  HMODULE spy = LoadLibraryA(helper_file("status_spy.dll").c_str());
  using installer = HHOOK (*)(DWORD);
  const installer install = reinterpret_cast<installer>(
      reinterpret_cast<void *>(spy ? GetProcAddress(spy, "install_font_spy") : nullptr));
  HHOOK hook = install ? install(GetWindowThreadProcessId(dialog, nullptr)) : nullptr;
  DWORD_PTR answer = 0;
  const bool sent =
      hook && SendMessageTimeoutA(dialog, WM_NULL, kReportFonts, 0, SMTO_NORMAL, kWait, &answer);
  if (hook) UnhookWindowsHookEx(hook);
  if (spy) FreeLibrary(spy);
  EXPECT_TRUE(sent) << "the font spy did not answer";
  const std::string all = read_file(log);
  EXPECT_NE(all.find(std::to_string(CTL_STATUS) + " "), std::string::npos) << all;
  for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = all.substr(start, end - start);
    const int id = atoi(line.c_str());
    if (id != 0 && line.substr(line.find(' ') + 1) == "Helv") ids.insert(id);
  }
  return ids;
}

// The intro and the status line take the "Helv" font under the Thai and the
// East Asian code pages and under no other. The CTest entries
// e2e_dialog_font_cp874 and so on run this test under each of those code
// pages, which E2E_CODE_PAGE names; the whole program runs it under a
// single-byte one.
TEST_F(Startup, DialogFontFollowsTheCodePage) {
  const UINT code_page = GetACP();
  if (const char *expected = getenv("E2E_CODE_PAGE")) {
    ASSERT_EQ(code_page, static_cast<UINT>(atoi(expected)));
  }
  const bool east_asian_or_thai = code_page == 874 || code_page == 932 || code_page == 936 ||
                                  code_page == 949 || code_page == 950;
  temp_folder home, logs;
  run(place("attended.exe", home.path()), {"", "", {{"E2E_FONT_LOG", logs / "fonts.txt"}}});
  HWND dialog = main_dialog("attended.exe");
  ASSERT_TRUE(dialog);
  const std::set<int> helv = helv_controls(dialog, logs / "fonts.txt");
  // Painted through before the screenshot.
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  CreateDirectoryA(e2e_file("shots").c_str(), nullptr);
  save_screenshot(e2e_file("shots\\dialog_font_cp" + std::to_string(code_page) + ".bmp"));
  press(dialog, CTL_CLOSE);
  EXPECT_TRUE(ends_cleanly());
  const std::set<int> expected =
      east_asian_or_thai ? std::set<int>{CTL_INTRO, CTL_STATUS} : std::set<int>{};
  EXPECT_EQ(helv, expected) << "code page " << code_page;
}

}  // namespace
