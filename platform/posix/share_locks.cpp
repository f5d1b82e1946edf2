#include "platform/posix/share_locks.h"

#include <fcntl.h>

#include "platform/errors.h"
#include "platform/file.h"

namespace platform {

namespace {

constexpr off_t kMarkerBase = off_t(1) << 62;
enum Marker { kHasRead = 0, kHasWrite = 1, kDeniesRead = 2, kDeniesWrite = 3, kMarkerCount = 4 };

struct flock MarkerLock(short type, int marker, int length = 1) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kMarkerBase + marker;
  lock.l_len = length;
  return lock;
}

bool HeldByOthers(int fd, int marker, int length = 1) {
  struct flock probe = MarkerLock(F_WRLCK, marker, length);
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

bool Take(int fd, int marker) {
  struct flock lock = MarkerLock(F_RDLCK, marker);
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

int AcquireShareLocks(int lockFd, uint32_t access, uint32_t share) {
  bool reads = access & kAccessRead, writes = access & kAccessWrite;
  bool deniesRead = !(share & kShareRead), deniesWrite = !(share & kShareWrite);
  if ((reads && !Take(lockFd, kHasRead)) || (writes && !Take(lockFd, kHasWrite)) ||
      (deniesRead && !Take(lockFd, kDeniesRead)) || (deniesWrite && !Take(lockFd, kDeniesWrite))) {
    SetLastErrorCode(kErrorSharingViolation);
    return 0;
  }
  bool conflict = (reads && HeldByOthers(lockFd, kDeniesRead)) ||
                  (writes && HeldByOthers(lockFd, kDeniesWrite)) ||
                  (deniesRead && HeldByOthers(lockFd, kHasRead)) ||
                  (deniesWrite && HeldByOthers(lockFd, kHasWrite));
  if (conflict) {
    struct flock release = MarkerLock(F_UNLCK, 0, kMarkerCount);
    fcntl(lockFd, F_OFD_SETLK, &release);
    SetLastErrorCode(kErrorSharingViolation);
    return 0;
  }
  return 1;
}

bool IsHeldOpen(int lockFd) { return HeldByOthers(lockFd, 0, kMarkerCount); }

}  // namespace platform
