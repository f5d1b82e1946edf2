#include <pthread.h>

#include <cerrno>
#include <new>

#include "platform/errors.h"
#include "platform/posix/errors_posix.h"
#include "platform/thread.h"

namespace platform {

namespace {

struct PosixThread {
  pthread_t id;
  bool joined;
};

// Lives until the new thread has read it, whoever closes the handle meanwhile.
struct StartRecord {
  ThreadEntry entry;
  void* parameter;
};

void* Trampoline(void* record) {
  StartRecord start = *static_cast<StartRecord*>(record);
  delete static_cast<StartRecord*>(record);
  start.entry(start.parameter);
  return nullptr;
}

}  // namespace

ThreadHandle ThreadStart(ThreadEntry entry, void* parameter) {
  auto* record = new (std::nothrow) StartRecord{entry, parameter};
  auto* thread = new (std::nothrow) PosixThread{pthread_t(), false};
  if (!record || !thread) {
    delete record;
    delete thread;
    SetLastErrorCode(kErrorNotEnoughMemory);
    return nullptr;
  }
  int error = pthread_create(&thread->id, nullptr, Trampoline, record);
  if (error != 0) {
    delete record;
    delete thread;
    SetLastErrorCode(error == EAGAIN ? kErrorNotEnoughMemory : ErrorFromErrno(error));
    return nullptr;
  }
  return thread;
}

int ThreadWait(ThreadHandle thread) {
  if (!thread) {
    SetLastErrorCode(kErrorInvalidHandle);
    return 0;
  }
  auto* native = static_cast<PosixThread*>(thread);
  if (native->joined) return 1;
  int error = pthread_join(native->id, nullptr);
  if (error != 0) {
    SetLastErrorCode(ErrorFromErrno(error));
    return 0;
  }
  native->joined = true;
  return 1;
}

void ThreadClose(ThreadHandle thread) {
  if (!thread) return;
  auto* native = static_cast<PosixThread*>(thread);
  if (!native->joined) pthread_detach(native->id);
  delete native;
}

}  // namespace platform
