// The names of a multi-disk set's files, shared by the disk switch and the
// dialogs that hand the set to another program.
#include "core/disk_names.h"

#include <windows.h>

#include "core/output_paths.h"

char *compose_disk_file_name(char *destination, const char *path, const char *extension) {
  lstrcpynA(destination, path, OWN_PATH_LENGTH + 1);
  char *name = file_name_part(destination);
  char *dot = nullptr;
  for (char *p = name; *p != '\0'; ++p)
    if (*p == '.') dot = p;
  if (dot == nullptr) dot = name + lstrlenA(name);
  lstrcpyA(dot, extension);
  return destination;
}
