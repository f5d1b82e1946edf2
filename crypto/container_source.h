#pragma once
// Where a container reader gets the container's bytes from: a file (CFileSource), or whatever
// a caller plugs in, such as a player's byte stream.
#include <cstdint>

#include "platform/errors.h"

class IContainerSource {
 public:
  virtual ~IContainerSource() = default;
  // Reads count bytes at offset into buffer; *done receives the bytes read, fewer than count
  // only at the end of the source. Returns nonzero, or 0 leaving the last-error code.
  // Must be safe to call from several threads at once: it uses no shared position.
  virtual int ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) = 0;
  // The source's size in bytes. Returns nonzero, or 0 leaving the last-error code.
  virtual int GetSize(uint64_t* size) = 0;
};

// Reads exactly count bytes of source at offset. Returns 1, or 0 with the source's error, or with
// kErrorInvalidData when the source ends first.
inline int ReadExactlyAt(IContainerSource& source, uint64_t offset, void* buffer, uint32_t count) {
  uint32_t done = 0;
  if (!source.ReadAt(offset, buffer, count, &done)) return 0;
  if (done == count) return 1;
  platform::SetLastErrorCode(platform::kErrorInvalidData);
  return 0;
}
