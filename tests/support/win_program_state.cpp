// The start-up findings for the dialogs, which the program's main routine
// defines, for the test program, which has no main routine of the stub: no
// East Asian font, no folder browser, and a null instance, which stands for
// the test program's own module.
#include "ui/program_state.h"

uint32_t dbcs_ui;
HFONT dbcs_font;
HINSTANCE instance_handle;
uint32_t new_shell;
HMODULE shell_module;
sh_browse_for_folder_proc sh_browse_for_folder;
sh_get_malloc_proc sh_get_malloc;
sh_get_path_from_id_list_proc sh_get_path_from_id_list;
