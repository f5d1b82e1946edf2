#pragma once
// MD5 (RFC 1321).
#include <cstddef>
#include <cstdint>

struct MD5Context {
  uint32_t state[4];
  uint32_t bitCount[2];  // low word first
  uint8_t buffer[64];
};

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* bytes, size_t length);
// Writes the digest and leaves the context as MD5Init does, ready for a new message.
void MD5Final(MD5Context* context, uint8_t digest[16]);
