# End-to-end tests: the stub wrapped into self-extracting files by the test
# tool, run under Wine and driven through its windows by e2e_tests.
# Expects the Windows build's targets sfx_stub and win_fixtures.
if(NOT TARGET sfx_stub)
  return()
endif()

set(SFX_E2E_DIR ${CMAKE_BINARY_DIR}/e2e)
add_custom_command(
  OUTPUT ${SFX_E2E_DIR}/attended.exe
  COMMAND Python3::Interpreter ${SFX_ROOT}/tests/e2e/make_e2e_fixtures.py
          $<TARGET_FILE:sfx_stub> ${SFX_FIXTURES} ${SFX_E2E_DIR}
  DEPENDS sfx_stub win_fixtures ${SFX_ROOT}/tests/e2e/make_e2e_fixtures.py
          ${SFX_ROOT}/tests/tools/make_sfx.py ${SFX_ROOT}/tests/fixtures/make_archives.py
  COMMENT "Wrapping the stub into the end-to-end tests' self-extracting files")
add_custom_target(e2e_fixtures ALL DEPENDS ${SFX_E2E_DIR}/attended.exe)

# A stand-in for the full archiver that records its command line, a DLL
# named like a system one that records being loaded, and a DLL that records
# the texts of the main dialog's status line and the fonts of its controls from
# inside the stub.
add_executable(e2e_helper WIN32 ${SFX_ROOT}/tests/e2e/helper_main.cpp)
target_link_options(e2e_helper PRIVATE ${SFX_STATIC_LINK})
add_library(plant_shell32 SHARED ${SFX_ROOT}/tests/e2e/plant_dll.cpp)
set_target_properties(plant_shell32 PROPERTIES OUTPUT_NAME shell32 PREFIX "")
target_link_options(plant_shell32 PRIVATE ${SFX_STATIC_LINK})
add_library(status_spy SHARED ${SFX_ROOT}/tests/e2e/status_spy.cpp)
set_target_properties(status_spy PROPERTIES PREFIX "")
target_link_options(status_spy PRIVATE ${SFX_STATIC_LINK})

add_executable(e2e_tests
  ${SFX_ROOT}/tests/e2e/ui_driver.cpp
  ${SFX_ROOT}/tests/e2e/e2e_support.cpp
  ${SFX_ROOT}/tests/e2e/attended_test.cpp
  ${SFX_ROOT}/tests/e2e/startup_test.cpp
  ${SFX_ROOT}/tests/e2e/progress_test.cpp
  ${SFX_ROOT}/tests/e2e/password_test.cpp
  ${SFX_ROOT}/tests/e2e/environment_test.cpp
  ${SFX_ROOT}/tests/e2e/archiver_test.cpp
  ${SFX_ROOT}/tests/e2e/disks_test.cpp
  ${SFX_ROOT}/tests/support/win_box_look.cpp
  ${SFX_ROOT}/tests/support/win_file_time.cpp
  ${SFX_ROOT}/tests/support/win_floppy_drive.cpp)
target_link_libraries(e2e_tests PRIVATE gtest_main gdi32 user32 advapi32)
target_link_options(e2e_tests PRIVATE ${SFX_STATIC_LINK})
string(REPLACE "/" "\\\\" SFX_E2E_DIR_WINDOWS "Z:${SFX_E2E_DIR}")
target_compile_definitions(e2e_tests PRIVATE
  SFX_E2E_DIR="${SFX_E2E_DIR_WINDOWS}" SFX_FIXTURE_DIR="${SFX_FIXTURES_WINDOWS}")
add_dependencies(e2e_tests e2e_fixtures e2e_helper plant_shell32 status_spy)

# A spare drive letter mapped to a folder of the build tree, for a
# self-extracting file at a drive's root. The folder, and the folder of
# screenshots (of failed tests, and of the boxes some tests save to be looked
# at), start empty whatever an earlier run left there (a run that failed
# part-way, read-only files included).
set(SFX_E2E_DRIVE ${CMAKE_BINARY_DIR}/e2e_drive)
set(SFX_E2E_SHOTS ${SFX_E2E_DIR}/shots)
add_test(NAME e2e_drive_map COMMAND sh -c
  "chmod -R u+w '${SFX_E2E_DRIVE}' 2>/dev/null; rm -rf '${SFX_E2E_DRIVE}' '${SFX_E2E_SHOTS}' && \
mkdir -p '${SFX_E2E_DRIVE}' '${SFX_E2E_SHOTS}' && ln -sfn '${SFX_E2E_DRIVE}' \"$WINEPREFIX/dosdevices/r:\"")
add_test(NAME e2e_drive_unmap COMMAND sh -c "rm -f \"$WINEPREFIX/dosdevices/r:\"")
set_tests_properties(e2e_drive_map PROPERTIES FIXTURES_SETUP e2e_drive)
set_tests_properties(e2e_drive_unmap PROPERTIES FIXTURES_CLEANUP e2e_drive)

# One CTest test for the whole program: the tests share registry keys and one
# desktop, and each new Wine process here costs seconds, so they run in turn
# inside one process.
add_test(NAME e2e_tests COMMAND e2e_tests)
# It runs alone, with no other program on its display: Enter at a box goes
# to the box brought to the front, which another program's window could take
# back at any moment. Every wait in it has a bound of its own (kWait, and the
# boxes a case expects), so a fault fails its test and the program goes on;
# the timeout only ends a program that hangs. It passes only on GoogleTest's
# own report.
set_tests_properties(e2e_tests PROPERTIES TIMEOUT 900 FIXTURES_REQUIRED e2e_drive LABELS e2e
  RUN_SERIAL TRUE PASS_REGULAR_EXPRESSION "\\[  PASSED  \\]" FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
# The stub runs in the time zone of the Windows-side tests (the variable
# reaches it through the test program), so that extracted files show a
# missing or doubled local-to-UTC conversion of their times.
set_tests_properties(e2e_tests PROPERTIES ENVIRONMENT "${SFX_WIN_TEST_ENVIRONMENT}")

# The main dialog's folder check under a double-byte code page (Wine takes it
# from the locale variables), passed on to the programs the tests start. It
# must run, not skip.
add_test(NAME AttendedRun.DoubleByteFolderHoldingASeparatorIsRefused_cp932
  COMMAND e2e_tests --gtest_filter=AttendedRun.DoubleByteFolderHoldingASeparatorIsRefused)
set_tests_properties(AttendedRun.DoubleByteFolderHoldingASeparatorIsRefused_cp932 PROPERTIES
  ENVIRONMENT "LANG=ja_JP.UTF-8;LC_ALL=ja_JP.UTF-8" TIMEOUT 300 FIXTURES_REQUIRED e2e_drive
  LABELS e2e RUN_SERIAL TRUE PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\."
  FAIL_REGULAR_EXPRESSION "SKIPPED;\\[  FAILED  \\]")

# The dialog font under each of the Thai and East Asian code pages, which
# Wine takes from the locale variables.
foreach(locale_code_page th_TH:874 ja_JP:932 zh_CN:936 ko_KR:949 zh_TW:950)
  string(REPLACE ":" ";" parts ${locale_code_page})
  list(GET parts 0 locale)
  list(GET parts 1 code_page)
  add_test(NAME e2e_dialog_font_cp${code_page}
    COMMAND e2e_tests --gtest_filter=Startup.DialogFontFollowsTheCodePage)
  set_tests_properties(e2e_dialog_font_cp${code_page} PROPERTIES TIMEOUT 300
    FIXTURES_REQUIRED e2e_drive LABELS e2e RUN_SERIAL TRUE
    ENVIRONMENT "LANG=${locale}.UTF-8;LC_ALL=${locale}.UTF-8;E2E_CODE_PAGE=${code_page}"
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\."
    FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
endforeach()

# Start-up time of a wrapped file (bench/stub_size_startup.sh; not a test).
add_executable(dialog_timer ${SFX_ROOT}/bench/dialog_timer.cpp)
target_link_options(dialog_timer PRIVATE ${SFX_STATIC_LINK})
add_dependencies(dialog_timer e2e_fixtures)
