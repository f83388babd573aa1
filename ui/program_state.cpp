// The start-up findings for the dialogs. The main routine fills them in;
// until it does (and in the test programs, which have no main routine of the
// stub) there is no East Asian font, no folder browser, and a null instance,
// which stands for the program's own module.
#include "ui/program_state.h"

uint32_t dbcs_ui;
HFONT dbcs_font;
HINSTANCE instance_handle;
uint32_t new_shell;
HMODULE shell_module;
sh_browse_for_folder_proc sh_browse_for_folder;
sh_get_malloc_proc sh_get_malloc;
sh_get_path_from_id_list_proc sh_get_path_from_id_list;
