// The main dialog as the main routine makes it from its template, with what
// start-up found about the system set by the test.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/messages.h"
#include "inflate/inflate.h"
#include "ui/controls.h"
#include "ui/main_dialog.h"
#include "ui/meter.h"
#include "ui/program_state.h"
#include "tests/support/win_engine_state.h"

namespace {

// Stand-ins for the three shell procedures: the dialog only asks whether
// they were found.
void *WINAPI browse_stand_in(void *) {
  return nullptr;
}
HRESULT WINAPI malloc_stand_in(void **) {
  return E_FAIL;
}
BOOL WINAPI path_stand_in(const void *, char *) {
  return FALSE;
}

// Browse is offered only when all three shell procedures were found and
// the Windows is of version 4 or later; each of them missing alone takes it
// away.
TEST(MainDialogStart, BrowseNeedsEveryShellProcedureAndANewShell) {
  engine_resources_ready();
  register_meter_class(GetModuleHandleA(nullptr));
  struct Case {
    bool browse_found, malloc_found, path_found, shell_4;
    bool browse_offered;
  } cases[] = {
      {true, true, true, true, true},   {false, true, true, true, false},
      {true, false, true, true, false}, {true, true, false, true, false},
      {true, true, true, false, false},
  };
  HGLOBAL template_block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 1024);
  void *copy = GlobalLock(template_block);
  CopyMemory(copy, message_text(MAIN_DIALOG_TEMPLATE), 1024);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.browse_found << c.malloc_found << c.path_found << c.shell_4);
    sh_browse_for_folder = c.browse_found ? browse_stand_in : nullptr;
    sh_get_malloc = c.malloc_found ? malloc_stand_in : nullptr;
    sh_get_path_from_id_list = c.path_found ? path_stand_in : nullptr;
    new_shell = c.shell_4 ? 1 : 0;
    HWND dialog =
        CreateDialogIndirectParamA(GetModuleHandleA(nullptr), static_cast<LPCDLGTEMPLATEA>(copy),
                                   nullptr, main_dialog_proc, 0);
    if (dialog == nullptr) {
      ADD_FAILURE() << "no dialog";  // the state below is restored all the same
      continue;
    }
    EXPECT_EQ(GetDlgItem(dialog, CTL_BROWSE) != nullptr, c.browse_offered);
    EXPECT_NE(GetDlgItem(dialog, CTL_FOLDER_EDIT), nullptr);
    DestroyWindow(dialog);
    main_dialog = nullptr;
  }
  GlobalUnlock(template_block);
  GlobalFree(template_block);
  sh_browse_for_folder = nullptr;
  sh_get_malloc = nullptr;
  sh_get_path_from_id_list = nullptr;
  new_shell = 0;
}

}  // namespace
