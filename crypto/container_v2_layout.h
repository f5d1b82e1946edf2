#pragma once
// The strong container's layout: a fixed 116-byte header, the enciphered name and its tag, then
// chunks of 65,536 plain bytes, each stored as AES-256-GCM ciphertext followed by its tag.
//
//   0    4  magic "zlv" 0x02
//   4    1  chunk shift, 16          5  1  password hash, 1 = Argon2id v1.3
//   6    2  reserved, 0              8  4  L, the enciphered name's length, 0..4096
//   12  16  N, the payload nonce
//   28   4  t    32  4  m (KiB)    36  4  p
//   40  16  salt                    56 12  wrap nonce
//   68  32  the file key K, enciphered under the password key (associated data: bytes 0..67)
//   100 16  its tag
//   116  L  the name, enciphered (associated data: bytes 0..27), then its 16-byte tag
//   132+L   the chunks
// Integers are little-endian.
#include <cstdint>

#include "crypto/strong_crypto.h"

constexpr uint8_t kContainerV2Magic[4] = {'z', 'l', 'v', 2};
constexpr uint32_t kV2HeaderSize = 116;
constexpr uint32_t kV2RekeyedFirst = 28;  // a password change rewrites bytes 28..115
constexpr uint32_t kV2WrapAdSize = 68;
constexpr uint32_t kV2NameAdSize = 28;
constexpr uint32_t kV2SaltSize = 16;
constexpr uint32_t kV2NonceSize = 16;
constexpr uint32_t kV2MaxNameLength = 4096;
constexpr uint32_t kV2ChunkShift = 16;
constexpr uint32_t kV2ChunkPlain = 1u << kV2ChunkShift;
constexpr uint32_t kV2ChunkStored = kV2ChunkPlain + kGcmTagSize;

// The cost a reader accepts before it hashes anything: a hostile header can make it neither
// allocate nor spin beyond these.
constexpr uint32_t kV2MaxPasses = 16, kV2MaxLanes = 16, kV2MaxMemoryKiB = 1048576;
constexpr Argon2Cost kV2DefaultCost = {3, 65536, 4};

// A damaged chunk or name: its tag failed (an application's own error code, bit 29 set).
constexpr uint32_t kErrorDamagedContainer = 0x20000004;

struct ContainerV2Header {
  uint8_t bytes[kV2HeaderSize];  // as stored
  uint32_t nameLength;
  Argon2Cost cost;
  uint64_t chunks;
  uint64_t plainSize;

  uint64_t DataStart() const { return kV2HeaderSize + nameLength + kGcmTagSize; }
  uint64_t ChunkOffset(uint64_t chunk) const { return DataStart() + chunk * kV2ChunkStored; }
  const uint8_t* PayloadNonce() const { return bytes + 12; }
  const uint8_t* Salt() const { return bytes + 40; }
};

bool CostWithinLimits(const Argon2Cost& cost);
// True when the first four bytes are the strong container's magic.
bool IsContainerV2(const uint8_t* bytes, uint64_t length);
// Fills *out from the first 116 bytes of a file of fileSize bytes: every fixed field, the cost
// limits and the file size's fit are checked. Returns 1, or 0 with kErrorInvalidData.
int ParseContainerV2Header(const uint8_t bytes[kV2HeaderSize], uint64_t fileSize, ContainerV2Header* out);
// The stored size of a container of plainSize bytes whose enciphered name has nameLength bytes.
uint64_t ContainerV2FileSize(uint64_t plainSize, uint32_t nameLength);
// Writes and reads the cost fields, bytes 28..39.
void PutCost(uint8_t bytes[kV2HeaderSize], const Argon2Cost& cost);
Argon2Cost GetCost(const uint8_t bytes[kV2HeaderSize]);
