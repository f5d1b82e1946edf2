// MD5 as RFC 1321 defines it; the one difference from the RFC's reference code is that
// MD5Final leaves the context initialised instead of zeroed.
#include "crypto/md5.h"

#include <cstring>

namespace {

// T[i] = floor(2^32 * |sin(i + 1)|).
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

// Rotation amounts: four per round, used in turn.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined; kShift holds 4 to
// 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

uint32_t LoadLittleEndian(const uint8_t* p) {
  // Each byte is widened to unsigned first: promoted to int, a byte of 0x80 or more shifted left
  // by 24 would reach the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void StoreLittleEndian(uint32_t value, uint8_t* p) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(value >> (8 * k));
}

void Transform(uint32_t state[4], const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;  // message word: rounds take them in orders i, 5i+1, 3i+5 and 7i (mod 16)
    // The quarter of the 64 steps picks both the mixing function and the word order. Step 17, for
    // example, is in the second round and takes word (5 * 17 + 1) % 16 = 6.
    switch (i / 16) {
      case 0: f = (b & c) | (~b & d); g = i; break;
      case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
    }
    // This has to be computed before the four variables move along, because it needs the old a and
    // the f made from the old b, c and d.
    uint32_t rotated = RotateLeft(a + f + kSine[i] + x[g], kShift[i / 16][i % 4]);
    a = d;
    d = c;
    c = b;
    b += rotated;
  }
  // Adding the previous state, rather than replacing it, chains the blocks and keeps the step from
  // being run backwards.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void MD5Init(MD5Context* context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  context->bitCount[0] = 0;
  context->bitCount[1] = 0;
}

void MD5Update(MD5Context* context, const void* bytes, size_t length) {
  const uint8_t* input = static_cast<const uint8_t*>(bytes);
  // Bytes already waiting in the buffer, taken from the count before it grows: after 70 bytes the
  // count is 560 bits, and 70 & 63 = 6.
  size_t used = (context->bitCount[0] >> 3) & 63;
  // The sum is made in 64 bits so that a carry out of the low word reaches the high one.
  uint64_t bits = (static_cast<uint64_t>(context->bitCount[1]) << 32 | context->bitCount[0]) +
                  (static_cast<uint64_t>(length) << 3);
  context->bitCount[0] = static_cast<uint32_t>(bits);
  context->bitCount[1] = static_cast<uint32_t>(bits >> 32);

  if (used != 0) {
    size_t take = length < 64 - used ? length : 64 - used;
    std::memcpy(context->buffer + used, input, take);
    input += take;
    length -= take;
    // The block is still incomplete, so its bytes wait in the buffer for the next call.
    if (used + take < 64) return;
    Transform(context->state, context->buffer);
  }
  for (; length >= 64; input += 64, length -= 64) Transform(context->state, input);
  // The buffer is empty at this point, either from the start or because its block was just
  // transformed, so the tail goes to its beginning.
  if (length != 0) std::memcpy(context->buffer, input, length);
}

void MD5Final(MD5Context* context, uint8_t digest[16]) {
  uint8_t count[8];
  StoreLittleEndian(context->bitCount[0], count);
  StoreLittleEndian(context->bitCount[1], count + 4);
  // 0x80, then zeros up to 56 mod 64, then the bit count (taken before padding).
  static const uint8_t kPadding[64] = {0x80};
  size_t used = (context->bitCount[0] >> 3) & 63;
  // Leaves exactly 8 bytes free in the last block. With 3 bytes used, 53 are added to reach 56;
  // with 60 used, the count no longer fits, so 60 are added to reach 120, which is 56 in the next
  // block. The longest padding is 64 bytes, at 56 used, which is all kPadding has.
  MD5Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
  MD5Update(context, count, 8);
  for (int k = 0; k < 4; ++k) StoreLittleEndian(context->state[k], digest + 4 * k);
  // Ready for a new message; the buffer held message bytes, so clear it too.
  std::memset(context->buffer, 0, sizeof context->buffer);
  MD5Init(context);
}
