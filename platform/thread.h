#pragma once
// Threads started with an entry routine and one parameter. Operations returning int give
// nonzero on success and 0 on failure, leaving the last-error code.
#include <cstdint>

namespace platform {

using ThreadHandle = void*;  // null when there is none
using ThreadEntry = uint32_t (*)(void* parameter);

// Starts entry(parameter) on a new thread with the default stack size; null on failure.
ThreadHandle ThreadStart(ThreadEntry entry, void* parameter);
// Waits without time-out until the thread has ended; later waits return at once.
// One thread waits on a handle at a time.
int ThreadWait(ThreadHandle thread);
// Releases the handle. A thread still running goes on by itself.
void ThreadClose(ThreadHandle thread);

}  // namespace platform
