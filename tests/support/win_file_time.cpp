/*
 * Turns FILETIMEs into plain numbers and DOS date and time pairs into the UTC file time the tests
 * expect.
 */
#include "tests/support/win_file_time.h"

uint64_t as_number(const FILETIME &time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

uint64_t expected_file_time(uint16_t dos_date, uint16_t dos_time) {
  SYSTEMTIME local = {};
  // For 2001-02-03, dos_date is 10819: 10819>>9 = 21 gives 2001, (10819>>5)&15 = 2, and 10819&31 =
  // 3. Seconds are stored halved.
  local.wYear = static_cast<WORD>(1980 + (dos_date >> 9));
  local.wMonth = static_cast<WORD>((dos_date >> 5) & 15);
  local.wDay = static_cast<WORD>(dos_date & 31);
  local.wHour = static_cast<WORD>(dos_time >> 11);
  local.wMinute = static_cast<WORD>((dos_time >> 5) & 63);
  local.wSecond = static_cast<WORD>((dos_time & 31) * 2);
  FILETIME local_time;
  if (!SystemTimeToFileTime(&local, &local_time)) return 0;
  // The bias is in minutes west of UTC.
  TIME_ZONE_INFORMATION zone;
  GetTimeZoneInformation(&zone);
  // Minutes times 60 seconds times 10^7 gives 100 ns units. Adding the bias turns local time into
  // UTC: at UTC+1 the bias is -60, which takes off an hour.
  const int64_t bias = static_cast<int64_t>(zone.Bias) * 60 * 10000000;
  return static_cast<uint64_t>(static_cast<int64_t>(as_number(local_time)) + bias);
}
