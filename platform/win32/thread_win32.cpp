/*
 * Starts, waits for and closes threads through Win32 handles. ThreadStart packs the entry and its
 * parameter into a heap record, which Trampoline copies and frees on the new thread. The record
 * therefore belongs to the new thread once CreateThread succeeds, and to ThreadStart until then.
 */
#include <windows.h>

#include <new>

#include "platform/errors.h"
#include "platform/thread.h"

namespace platform {

namespace {

// Lives until the new thread has read it, whoever closes the handle meanwhile.
struct StartRecord {
  ThreadEntry entry;
  void* parameter;
};

DWORD WINAPI Trampoline(LPVOID record) {
  StartRecord start = *static_cast<StartRecord*>(record);
  // Freed before the entry runs, so an entry that ends its thread without returning leaves no
  // record behind.
  delete static_cast<StartRecord*>(record);
  return start.entry(start.parameter);
}

}  // namespace

ThreadHandle ThreadStart(ThreadEntry entry, void* parameter) {
  auto* record = new (std::nothrow) StartRecord{entry, parameter};
  if (!record) {
    SetLastErrorCode(kErrorNotEnoughMemory);
    return nullptr;
  }
  HANDLE thread = CreateThread(nullptr, 0, Trampoline, record, 0, nullptr);
  if (!thread) {
    // Saved because freeing the record may change the thread's last error, which the caller reads.
    DWORD error = GetLastError();
    delete record;
    SetLastError(error);
  }
  return thread;
}

int ThreadWait(ThreadHandle thread) { return WaitForSingleObject(thread, INFINITE) == WAIT_OBJECT_0 ? 1 : 0; }

void ThreadClose(ThreadHandle thread) {
  if (thread) CloseHandle(thread);
}

}  // namespace platform
