#include <sys/random.h>

#include <cerrno>

#include "platform/posix/errors_posix.h"
#include "platform/random.h"

namespace platform {

int FillSecureRandom(void* buffer, size_t length) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (length > 0) {
    ssize_t n = getrandom(bytes, length, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailFromErrno();
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return 1;
}

}  // namespace platform
