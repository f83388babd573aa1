// What the main routine finds at start-up for the dialogs: the East Asian and
// Thai dialog font, the module instance, whether the folder browser may be
// offered and the shell procedures it calls.
#pragma once
#include <stdint.h>
#include <windows.h>

extern uint32_t dbcs_ui;  // 1 for the code pages 874, 932, 936, 949 and 950
extern HFONT dbcs_font;   // the "Helv" font, made only when dbcs_ui is 1
extern HINSTANCE instance_handle;
extern uint32_t new_shell;    // 1 on Windows 4.0 and later
extern HMODULE shell_module;  // Shell32.dll from the system folder, or null

// The shell's folder browser, looked up at run time; each may be null.
typedef void *(WINAPI *sh_browse_for_folder_proc)(void *browse_info);
typedef HRESULT(WINAPI *sh_get_malloc_proc)(void **allocator);
typedef BOOL(WINAPI *sh_get_path_from_id_list_proc)(const void *item, char *path);
extern sh_browse_for_folder_proc sh_browse_for_folder;
extern sh_get_malloc_proc sh_get_malloc;
extern sh_get_path_from_id_list_proc sh_get_path_from_id_list;
