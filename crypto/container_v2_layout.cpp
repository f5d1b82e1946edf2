/*
 * Reads and writes the fixed fields of a format 2 header and converts between plain size and file
 * size. The parser checks the header before filling its result, and takes the chunk count from the
 * file size, as no field holds it.
 */
#include "crypto/container_v2_layout.h"

#include <cstring>

#include "platform/errors.h"

namespace {

uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

void Put32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

int Invalid() {
  platform::SetLastErrorCode(platform::kErrorInvalidData);
  return 0;
}

}  // namespace

bool CostWithinLimits(const Argon2Cost& cost) {
  // Argon2 needs at least 8 KiB for each lane, so 4 lanes need 32. The upper limits bound the time
  // and memory a header can demand.
  return cost.passes >= 1 && cost.passes <= kV2MaxPasses && cost.lanes >= 1 && cost.lanes <= kV2MaxLanes &&
         cost.memoryKiB >= 8ull * cost.lanes && cost.memoryKiB <= kV2MaxMemoryKiB;
}

bool IsContainerV2(const uint8_t* bytes, uint64_t length) {
  return length >= 4 && memcmp(bytes, kContainerV2Magic, 4) == 0;
}

void PutCost(uint8_t bytes[kV2HeaderSize], const Argon2Cost& cost) {
  Put32(bytes + 28, cost.passes);
  Put32(bytes + 32, cost.memoryKiB);
  Put32(bytes + 36, cost.lanes);
}

Argon2Cost GetCost(const uint8_t bytes[kV2HeaderSize]) {
  return Argon2Cost{Get32(bytes + 28), Get32(bytes + 32), Get32(bytes + 36)};
}

uint64_t ContainerV2FileSize(uint64_t plainSize, uint32_t nameLength) {
  // An empty file still has one chunk, which is only a tag.
  uint64_t chunks = plainSize == 0 ? 1 : (plainSize + kV2ChunkPlain - 1) / kV2ChunkPlain;
  return kV2HeaderSize + nameLength + kGcmTagSize + plainSize + chunks * kGcmTagSize;
}

// The final chunk is the one the file size says is last; it holds 1 to 65,536 plain bytes, or
// none when it is the only one.
int ParseContainerV2Header(const uint8_t bytes[kV2HeaderSize], uint64_t fileSize, ContainerV2Header* out) {
  if (!IsContainerV2(bytes, kV2HeaderSize) || bytes[4] != kV2ChunkShift || bytes[5] != 1 || bytes[6] != 0 ||
      bytes[7] != 0)
    return Invalid();
  const uint32_t nameLength = Get32(bytes + 8);
  const Argon2Cost cost = GetCost(bytes);
  if (nameLength > kV2MaxNameLength || !CostWithinLimits(cost)) return Invalid();
  const uint64_t dataStart = kV2HeaderSize + nameLength + kGcmTagSize;
  // This also keeps region at 16 or more, so chunks is at least 1 and the subtractions below
  // cannot wrap.
  if (fileSize < dataStart + kGcmTagSize) return Invalid();
  const uint64_t region = fileSize - dataStart;
  const uint64_t chunks = (region + kV2ChunkStored - 1) / kV2ChunkStored;
  const uint64_t last = region - (chunks - 1) * kV2ChunkStored;
  // A bare tag is accepted only as the sole chunk, so each plain size has exactly one file size.
  // For 65,537 plain bytes region is 65,569, which gives 2 chunks, the last of 17 bytes.
  if (last < kGcmTagSize || (last == kGcmTagSize && chunks > 1)) return Invalid();
  memcpy(out->bytes, bytes, kV2HeaderSize);
  out->nameLength = nameLength;
  out->cost = cost;
  out->chunks = chunks;
  out->plainSize = region - chunks * kGcmTagSize;
  return 1;
}
