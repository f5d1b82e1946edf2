#include <windows.h>

#include "platform/clock.h"

namespace platform {

uint32_t TickCount() { return GetTickCount(); }

int LocalTimeNow(LocalTime* time) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  *time = LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  return 1;
}

}  // namespace platform
