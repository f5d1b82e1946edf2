/*
 * Fills a buffer with random bytes from the system's preferred generator, piece by piece, and
 * returns 1, or 0 with the last error set.
 */
#include <windows.h>
#include <bcrypt.h>

#include "platform/errors.h"
#include "platform/random.h"

namespace platform {

int FillSecureRandom(void* buffer, size_t length) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (length > 0) {
    // BCryptGenRandom takes a ULONG count, which is narrower than size_t on 64-bit Windows, so
    // larger requests go in pieces of at most 0x10000000 bytes.
    ULONG chunk = length > 0x10000000 ? 0x10000000 : static_cast<ULONG>(length);
    if (BCryptGenRandom(nullptr, bytes, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
      SetLastErrorCode(kErrorNotSupported);
      return 0;
    }
    bytes += chunk;
    length -= chunk;
  }
  return 1;
}

}  // namespace platform
