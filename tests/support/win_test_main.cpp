// The main routine of the Windows-side test programs: GoogleTest with a
// listener that starts every test from the engine's start-of-process state
// and fails a test that leaves anything behind (tests/support/
// win_engine_state.h). Each program gets a temporary folder of its own, so
// that programs running side by side never see each other's files and a
// test's leftovers can be told from theirs.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/win_engine_state.h"
#include "tests/support/win_temp_folder.h"

namespace {

class EngineStateGuard : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo &) override {
    engine_state_reset();
    engine_state_snapshot();
  }
  // Runs before the result printer reports the test (end events go to the
  // listeners in reverse order), so a leftover fails the test it belongs to.
  void OnTestEnd(const ::testing::TestInfo &) override {
    for (const std::string &leftover : engine_state_leftovers()) {
      ADD_FAILURE() << "the test left behind: " << leftover;
    }
    engine_state_reset();
    engine_state_restore();
  }
};

// Makes a folder of this process's own under the system's temporary folder
// and points TMP and TEMP at it; returns its path.
std::string own_temp_folder() {
  char base[MAX_PATH + 1] = {};
  GetTempPathA(sizeof base, base);
  const std::string path = std::string(base) + "sfxtests_" + std::to_string(GetCurrentProcessId());
  remove_tree(path);
  CreateDirectoryA(path.c_str(), nullptr);
  SetEnvironmentVariableA("TMP", path.c_str());
  SetEnvironmentVariableA("TEMP", path.c_str());
  return path;
}

}  // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::string temp = own_temp_folder();
  ::testing::UnitTest::GetInstance()->listeners().Append(new EngineStateGuard);
  const int result = RUN_ALL_TESTS();
  SetCurrentDirectoryA(temp.c_str());
  SetCurrentDirectoryA("..");
  remove_tree(temp);
  return result;
}
