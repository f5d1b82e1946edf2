#include <windows.h>

#include "platform/event.h"

namespace platform {

EventHandle EventCreate() { return CreateEventW(nullptr, FALSE, FALSE, nullptr); }

void EventClose(EventHandle event) {
  if (event) CloseHandle(event);
}

int EventSet(EventHandle event) { return SetEvent(event) ? 1 : 0; }

int EventWait(EventHandle event) { return WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0 ? 1 : 0; }

int EventTest(EventHandle event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0 ? 1 : 0; }

}  // namespace platform
