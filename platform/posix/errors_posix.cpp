/*
 * Keeps the last-error code and fills it from errno, so that callers see Windows' numbers after a
 * failed POSIX call.
 */
#include <cerrno>

#include "platform/errors.h"
#include "platform/posix/errors_posix.h"

namespace platform {

namespace {
// One per thread, so a failure on a worker cannot replace the code another thread is about to
// read.
thread_local uint32_t t_lastError = 0;
}

uint32_t LastErrorCode() { return t_lastError; }
void SetLastErrorCode(uint32_t code) { t_lastError = code; }

uint32_t ErrorFromErrno(int error) {
  switch (error) {
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES: case EPERM: case EISDIR: case EROFS: case ETXTBSY: return kErrorAccessDenied;
    case EMFILE: case ENFILE: return kErrorTooManyOpenFiles;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EEXIST: return kErrorFileExists;
    case EINVAL: return kErrorInvalidParameter;
    case ENOSPC: case EDQUOT: case EFBIG: return kErrorDiskFull;
    case ENAMETOOLONG: return kErrorFilenameTooLong;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case EAGAIN: return kErrorSharingViolation;
    case EIO: return kErrorWriteFault;
    default: return kErrorWriteFault;
  }
}

// Call it straight after the failure, before any cleanup such as close, which may change errno.
int FailFromErrno() {
  SetLastErrorCode(ErrorFromErrno(errno));
  return 0;
}

}  // namespace platform
