// The Windows-side tests run in a time zone far from UTC without daylight
// saving (CTest sets TZ=IST-5:30 for Wine, cmake/windows.cmake), so that the
// file times of every extracted file show a missing or doubled conversion
// from local time to UTC. This test fails when the zone is not in force.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdint.h>

#include "tests/support/win_file_time.h"

TEST(TimeZone, IsFiveAndAHalfHoursEastOfUtcWithoutDaylightSaving) {
  TIME_ZONE_INFORMATION zone;
  const DWORD kind = GetTimeZoneInformation(&zone);
  EXPECT_EQ(zone.Bias, -330) << "the Windows-side tests need TZ=IST-5:30 (CTest sets it)";
  EXPECT_NE(kind, static_cast<DWORD>(TIME_ZONE_ID_DAYLIGHT));
  EXPECT_EQ(zone.DaylightDate.wMonth, 0) << "no daylight saving";
  EXPECT_EQ(zone.StandardDate.wMonth, 0) << "no daylight saving";

  // The system's own conversion agrees, in winter and in summer: local
  // midnight is 18:30 UTC of the day before.
  for (WORD month : {1, 7}) {
    SYSTEMTIME local = {};
    local.wYear = 2001;
    local.wMonth = month;
    local.wDay = 2;
    FILETIME local_time, universal;
    ASSERT_TRUE(SystemTimeToFileTime(&local, &local_time));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local_time, &universal));
    EXPECT_EQ(as_number(local_time) - as_number(universal), 330ull * 60 * 10000000) << month;
  }
}
