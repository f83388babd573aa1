// Multi-disk sets: which disk is in the drive and the switch to another one.
#pragma once
#include <stdint.h>

extern uint16_t current_disk;
extern uint32_t multi_disk_set;
extern uint32_t disks_named_exe;

// Asks until the drive holds disk wanted (0: the last disk), then opens that
// disk's ".EXE" (exe_files 1) or ".ZIP" file at offset 0 as input_file and
// sets current_disk. Abort or Cancel at a prompt ends through the recovery
// point (RECOVER_FAILED, no box); a disk file that cannot be opened too
// (header corrupt).
void switch_to_disk(uint16_t wanted, uint32_t exe_files);

enum : uint16_t { NO_DISK_NUMBER = 0xFFFF };

// The disk number in the volume label of drive_root ("A:\\"): "PKBACK#", a
// blank or a dot, then the first run of digits behind it, in 16 bits;
// NO_DISK_NUMBER when the label cannot be read or carries no number.
uint16_t read_volume_disk_number(const char *drive_root);
// Asks text with OK and Cancel; 1 for OK, else 0.
int confirm_ok_cancel(const char *text);
// Reads count bytes of an entry's data into buffer. In a multi-disk set a
// disk's file that ends among them is followed by the next disk's, from its
// start. Returns the count read (short at the set's end) or
// 0xFFFFFFFF after a read error.
uint32_t read_entry_bytes(void *buffer, uint32_t count);
// Moves the input count bytes on through an entry. In a multi-disk set what
// runs past the end of a disk's file goes on at the start of the next one.
void skip_entry_bytes(uint32_t count);
