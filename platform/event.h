#pragma once
// Auto-reset events: a set event releases exactly one wait (or zero-time-out test) and is then
// not signalled again until the next set. Operations returning int give nonzero on success and
// 0 on failure, leaving the last-error code.
namespace platform {

using EventHandle = void*;  // null when there is none

// An unnamed auto-reset event, not signalled; null on failure.
EventHandle EventCreate();
void EventClose(EventHandle event);
int EventSet(EventHandle event);
// Waits without time-out until the event is set, and takes the signal.
int EventWait(EventHandle event);
// Zero time-out: nonzero when the event was set (the signal is taken), 0 when it was not set
// or the test failed.
int EventTest(EventHandle event);

}  // namespace platform
