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
