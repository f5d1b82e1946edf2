#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/errors.h"
#include "platform/event.h"

namespace platform {

namespace {

struct PosixEvent {
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;
};

PosixEvent* Native(EventHandle event) { return static_cast<PosixEvent*>(event); }

int FailInvalidHandle() {
  SetLastErrorCode(kErrorInvalidHandle);
  return 0;
}

}  // namespace

EventHandle EventCreate() {
  auto* event = new (std::nothrow) PosixEvent;
  if (!event) SetLastErrorCode(kErrorNotEnoughMemory);
  return event;
}

void EventClose(EventHandle event) { delete Native(event); }

int EventSet(EventHandle event) {
  if (!event) return FailInvalidHandle();
  PosixEvent* native = Native(event);
  std::lock_guard<std::mutex> lock(native->mutex);
  native->signalled = true;
  // Auto-reset: a set releases one waiter only. Notified under the lock: the released waiter
  // may close the event as soon as it returns, and nothing here may touch it after that.
  native->changed.notify_one();
  return 1;
}

int EventWait(EventHandle event) {
  if (!event) return FailInvalidHandle();
  PosixEvent* native = Native(event);
  std::unique_lock<std::mutex> lock(native->mutex);
  native->changed.wait(lock, [native] { return native->signalled; });
  native->signalled = false;
  return 1;
}

int EventTest(EventHandle event) {
  if (!event) return FailInvalidHandle();
  PosixEvent* native = Native(event);
  std::lock_guard<std::mutex> lock(native->mutex);
  if (!native->signalled) return 0;
  native->signalled = false;
  return 1;
}

}  // namespace platform
