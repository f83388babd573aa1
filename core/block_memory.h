// Zero-filled blocks that are freed one by one (the local heap). The decoder
// takes its decoding tables from here: allocate_zeroed_block and free_block
// are declared in inflate/decoder_host.h and defined in block_memory.cpp.
#pragma once
#include <stdint.h>

#include "inflate/decoder_host.h"
