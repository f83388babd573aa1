// File times as the tests compare them: one 64-bit number of 100 ns units,
// and the UTC time that an entry's DOS date and time stand for.
#pragma once
#include <windows.h>

#include <stdint.h>

uint64_t as_number(const FILETIME &time);

// The UTC file time that a DOS date and time, taken as local time, stand
// for: local time plus the zone's bias, worked out here rather than through
// the conversion that the code under test makes. The tests run in a zone
// without daylight saving (time_zone_test.cpp). 0 for a date the system
// cannot express.
uint64_t expected_file_time(uint16_t dos_date, uint16_t dos_time);
