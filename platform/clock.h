#pragma once
// The system's millisecond tick count and the local time of day.
#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start, as 32 bits that wrap after about 49.7 days:
// differences taken in uint32_t stay right across the wrap.
uint32_t TickCount();

struct LocalTime {
  int year;    // e.g. 2024
  int month;   // 1 to 12
  int day;     // 1 to 31
  int hour;    // 0 to 23
  int minute;  // 0 to 59
  int second;  // 0 to 59
};

// The local date and time of day now, to the second.
int LocalTimeNow(LocalTime* time);

}  // namespace platform
