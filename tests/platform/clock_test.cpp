/*
 * Checks the tick counter against a real sleep and the local time against the C library's, with
 * margins wide enough for a loaded machine.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

using namespace platform;

TEST(ClockTest, TickCountCountsMilliseconds) {
  uint32_t before = TickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  uint32_t elapsed = TickCount() - before;  // unsigned difference: right across a wrap
  EXPECT_GE(elapsed, 100u);
  // Together the bounds pin the unit: after 120 ms a counter in seconds would give about 0, one in
  // microseconds at least 120000.
  EXPECT_LT(elapsed, 60000u);
}

// The C library's view of the same moment, in the same fields.
LocalTime LibraryLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm parts = *std::localtime(&now);
  // tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2.
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

bool SameMinute(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute;
}

TEST(ClockTest, LocalTimeAgreesWithTheCLibrary) {
  LocalTime before = LibraryLocalTime();
  LocalTime now{};
  ASSERT_EQ(LocalTimeNow(&now), 1);
  LocalTime after = LibraryLocalTime();
  // The minute may turn between the readings: with 10:59, 11:00, 11:00 only the second comparison
  // holds.
  EXPECT_TRUE(SameMinute(now, before) || SameMinute(now, after))
      << now.year << "-" << now.month << "-" << now.day << " " << now.hour << ":" << now.minute << " vs "
      << before.year << "-" << before.month << "-" << before.day << " " << before.hour << ":" << before.minute;
  EXPECT_GE(now.second, 0);
  EXPECT_LE(now.second, 59);
}

}  // namespace
