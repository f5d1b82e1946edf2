#include "platform/errors.h"
#include "platform/file.h"

namespace platform {

int FileWriteAll(FileHandle file, const void* buffer, uint32_t count) {
  auto* bytes = static_cast<const char*>(buffer);
  while (count > 0) {
    uint32_t done = 0;
    if (!FileWrite(file, bytes, count, &done)) return 0;
    if (done == 0) {  // the system claims success but takes nothing: treat it as a full disk
      SetLastErrorCode(kErrorDiskFull);
      return 0;
    }
    bytes += done;
    count -= done;
  }
  return 1;
}

}  // namespace platform
