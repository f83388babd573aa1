// Multi-disk sets: which disk is in the drive and the switch to another one.
#pragma once
#include <stdint.h>

extern uint16_t current_disk;
extern uint32_t multi_disk_set;
extern uint32_t disks_named_exe;

void switch_to_disk(uint16_t wanted, uint32_t exe_files);
