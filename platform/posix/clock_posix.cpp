/*
 * Intervals come from the monotonic clock, which setting the system time does not move, and dates
 * from the wall clock.
 */
#include <time.h>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/posix/errors_posix.h"

namespace platform {

uint32_t TickCount() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(milliseconds);
}

// Writes *time only on success; a leap second, 60, becomes 59 to stay within LocalTime's range.
int LocalTimeNow(LocalTime* time) {
  time_t now = ::time(nullptr);
  tm parts;
  if (now == static_cast<time_t>(-1) || !localtime_r(&now, &parts)) return FailFromErrno();
  *time = LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                    parts.tm_hour, parts.tm_min, parts.tm_sec < 60 ? parts.tm_sec : 59};
  return 1;
}

}  // namespace platform
