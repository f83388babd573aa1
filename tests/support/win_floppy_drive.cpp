/*
 * Uses Wine's mount manager device controls to map a drive letter onto a Unix folder as a
 * removable drive, and to remove that mapping. The constructor queries the letter's current
 * mapping and keeps its mount point and type. insert converts a Windows folder to a Unix path and
 * defines the letter on it. eject defines the letter with an empty path, which removes it, and the
 * destructor restores the saved path and type. make_disk prepares a folder and its label file
 * before it is inserted.
 */
#include "tests/support/win_floppy_drive.h"

#include <winioctl.h>

#include <fstream>
#include <vector>

namespace {

// The mount manager's Wine extensions, as Wine's public ddk/mountmgr.h
// declares them (mingw-w64's copy of that header has an older layout).
const wchar_t kMountManager[] = L"\\\\.\\MountPointManager";
const DWORD kDefineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
const DWORD kQueryUnixDrive = CTL_CODE('m', 33, METHOD_BUFFERED, FILE_READ_ACCESS);

// This fixed header serves as both request and reply; variable strings follow it in the same
// buffer, found through the offset fields, which count from the buffer's start.
struct unix_drive {
  ULONG size;
  ULONG type;  // DRIVE_REMOVABLE on A: or B: makes a floppy drive
  ULONG fs_type;
  DWORD serial;
  ULONGLONG unix_dev;
  WCHAR letter;
  USHORT mount_point_offset;
  USHORT device_offset;
  USHORT label_offset;
};

HANDLE open_mount_manager() {
  return CreateFileW(kMountManager, GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Defines letter on unix_path with type; an empty path removes the letter.
bool define_drive(char letter, const std::string &unix_path, ULONG type) {
  // The vector zero-fills, so unset offsets stay 0 and the copied path is followed by a
  // terminating zero byte.
  std::vector<char> buffer(sizeof(unix_drive) + unix_path.size() + 1);
  unix_drive *drive = reinterpret_cast<unix_drive *>(buffer.data());
  drive->size = static_cast<ULONG>(buffer.size());
  // ORing 0x20 lowercases an ASCII letter, so 'A' (0x41) becomes 'a' (0x61).
  drive->letter = static_cast<WCHAR>(letter | 0x20);
  drive->type = unix_path.empty() ? DRIVE_NO_ROOT_DIR : type;
  if (!unix_path.empty()) {
    drive->mount_point_offset = sizeof(unix_drive);
    unix_path.copy(buffer.data() + sizeof(unix_drive), unix_path.size());
  }
  HANDLE manager = open_mount_manager();
  if (manager == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  // The request length is the whole buffer, header plus path and terminator, as recorded in
  // drive->size.
  const BOOL done = DeviceIoControl(manager, kDefineUnixDrive, buffer.data(), drive->size, nullptr,
                                    0, &returned, nullptr);
  CloseHandle(manager);
  return done != FALSE;
}

// The Unix path of a Windows path, through Wine's own conversion.
std::string unix_path_of(const std::string &path) {
  typedef char *(CDECL * convert)(const wchar_t *);
  const convert to_unix = reinterpret_cast<convert>(reinterpret_cast<void *>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) return "";
  std::wstring wide(path.begin(), path.end());
  char *unix_name = to_unix(wide.c_str());
  if (unix_name == nullptr) return "";
  std::string result = unix_name;
  HeapFree(GetProcessHeap(), 0, unix_name);
  return result;
}

}  // namespace

floppy_drive::floppy_drive(char letter) : letter_(letter) {
  // The extra 1024 bytes leave room for the reply's strings after the header; the request sent is
  // only the header naming the letter.
  std::vector<char> buffer(sizeof(unix_drive) + 1024);
  unix_drive *drive = reinterpret_cast<unix_drive *>(buffer.data());
  drive->size = sizeof(unix_drive);
  drive->letter = static_cast<WCHAR>(letter | 0x20);
  HANDLE manager = open_mount_manager();
  DWORD returned = 0;
  // If the manager can't be opened, the query fails or the letter has no mount point,
  // saved_mount_point_ stays empty. The destructor then removes the letter instead of restoring a
  // mapping.
  if (manager != INVALID_HANDLE_VALUE &&
      DeviceIoControl(manager, kQueryUnixDrive, buffer.data(), sizeof(unix_drive), buffer.data(),
                      static_cast<DWORD>(buffer.size()), &returned, nullptr) &&
      drive->mount_point_offset != 0) {
    saved_mount_point_ = buffer.data() + drive->mount_point_offset;
    saved_type_ = drive->type;
  }
  if (manager != INVALID_HANDLE_VALUE) CloseHandle(manager);
}

floppy_drive::~floppy_drive() {
  define_drive(letter_, saved_mount_point_, saved_type_);
}

bool floppy_drive::insert(const std::string &folder) {
  const std::string unix_path = unix_path_of(folder);
  // A failed conversion yields an empty path, which would remove the letter, so it is reported as
  // failure before any definition.
  return !unix_path.empty() && define_drive(letter_, unix_path, DRIVE_REMOVABLE);
}

bool floppy_drive::eject() {
  return define_drive(letter_, "", 0);
}

bool make_disk(const std::string &folder, const std::string &label) {
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string label_file = folder + "\\.windows-label";
  // An empty label deletes any earlier label file and reports success only when no such file
  // remains.
  if (label.empty()) {
    DeleteFileA(label_file.c_str());
    return GetFileAttributesA(label_file.c_str()) == INVALID_FILE_ATTRIBUTES;
  }
  std::ofstream out(label_file, std::ios::binary);
  out << label;
  return static_cast<bool>(out);
}
