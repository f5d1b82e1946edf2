// AES-NI and VAES rounds. Only the functions marked with a target attribute use the
// instructions; the rest of the program is built for the baseline processor, and the caller
// checks the processor before it comes here.
#include "crypto/rijndael_aesni.h"

#ifdef ZELVOR_X86_AES

#include <immintrin.h>

#include "crypto/password_keys.h"

#define ZELVOR_TARGET_AESNI __attribute__((target("sse2,aes")))
#define ZELVOR_TARGET_VAES __attribute__((target("sse2,aes,avx2,vaes")))

namespace {

constexpr int kMaxRounds = 14;
constexpr size_t kBlock = 16;
// Blocks in flight: more independent rounds than the instructions' latency times their issue
// rate, so that the AES units never wait. Measured best on AMD Zen 3 (12 and 8 x 2 blocks); the
// group of 12 leaves its tail to groups of 4 and then single blocks.
constexpr int kAesNiLanes = 12;
constexpr int kVaesLanes = 8;  // registers of two blocks each

ZELVOR_TARGET_AESNI inline __m128i RoundKey(const uint32_t* roundKeys, int round) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(roundKeys + 4 * round));
}

ZELVOR_TARGET_AESNI void LoadEncryptionKeys(const uint32_t* roundKeys, int rounds, __m128i* keys) {
  for (int r = 0; r <= rounds; ++r) keys[r] = RoundKey(roundKeys, r);
}

// AESDEC is a round of the equivalent inverse cipher (FIPS-197 5.3.5): InvMixColumns comes
// before the round key, so the middle round keys, taken last to first, pass InvMixColumns too.
ZELVOR_TARGET_AESNI void LoadDecryptionKeys(const uint32_t* roundKeys, int rounds, __m128i* keys) {
  keys[0] = RoundKey(roundKeys, rounds);
  for (int r = 1; r < rounds; ++r) keys[r] = _mm_aesimc_si128(RoundKey(roundKeys, rounds - r));
  keys[rounds] = RoundKey(roundKeys, 0);
}

template <bool kEncrypt>
ZELVOR_TARGET_AESNI inline __m128i Round(__m128i block, __m128i key) {
  return kEncrypt ? _mm_aesenc_si128(block, key) : _mm_aesdec_si128(block, key);
}

template <bool kEncrypt>
ZELVOR_TARGET_AESNI inline __m128i LastRound(__m128i block, __m128i key) {
  return kEncrypt ? _mm_aesenclast_si128(block, key) : _mm_aesdeclast_si128(block, key);
}

// kLanes blocks side by side; all are loaded before any is stored, so in == out is safe.
template <int kLanes, bool kEncrypt>
ZELVOR_TARGET_AESNI inline void CryptLanes(const __m128i* keys, int rounds, const uint8_t* in,
                                           uint8_t* out) {
  __m128i b[kLanes];
#pragma GCC unroll 16
  for (int i = 0; i < kLanes; ++i) {
    b[i] = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + kBlock * i)), keys[0]);
  }
  for (int r = 1; r < rounds; ++r) {
    const __m128i key = keys[r];
#pragma GCC unroll 16
    for (int i = 0; i < kLanes; ++i) b[i] = Round<kEncrypt>(b[i], key);
  }
#pragma GCC unroll 16
  for (int i = 0; i < kLanes; ++i) {
    b[i] = LastRound<kEncrypt>(b[i], keys[rounds]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + kBlock * i), b[i]);
  }
}

template <bool kEncrypt>
ZELVOR_TARGET_AESNI void AesNiBlocks(const __m128i* keys, int rounds, const uint8_t* in,
                                     uint8_t* out, size_t count) {
  for (; count >= kAesNiLanes; count -= kAesNiLanes) {
    CryptLanes<kAesNiLanes, kEncrypt>(keys, rounds, in, out);
    in += kBlock * kAesNiLanes;
    out += kBlock * kAesNiLanes;
  }
  for (; count >= 4; count -= 4, in += 4 * kBlock, out += 4 * kBlock) CryptLanes<4, kEncrypt>(keys, rounds, in, out);
  for (; count > 0; --count, in += kBlock, out += kBlock) CryptLanes<1, kEncrypt>(keys, rounds, in, out);
}

template <bool kEncrypt>
ZELVOR_TARGET_VAES inline __m256i Round256(__m256i blocks, __m256i key) {
  return kEncrypt ? _mm256_aesenc_epi128(blocks, key) : _mm256_aesdec_epi128(blocks, key);
}

template <bool kEncrypt>
ZELVOR_TARGET_VAES inline __m256i LastRound256(__m256i blocks, __m256i key) {
  return kEncrypt ? _mm256_aesenclast_epi128(blocks, key) : _mm256_aesdeclast_epi128(blocks, key);
}

// 2 * kLanes blocks side by side, each round key in both halves of a register.
template <int kLanes, bool kEncrypt>
ZELVOR_TARGET_VAES inline void CryptLanes256(const __m128i* keys, int rounds, const uint8_t* in,
                                             uint8_t* out) {
  __m256i b[kLanes];
  const __m256i first = _mm256_broadcastsi128_si256(keys[0]);
#pragma GCC unroll 16
  for (int i = 0; i < kLanes; ++i) {
    b[i] = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * kBlock * i)), first);
  }
  for (int r = 1; r < rounds; ++r) {
    const __m256i key = _mm256_broadcastsi128_si256(keys[r]);
#pragma GCC unroll 16
    for (int i = 0; i < kLanes; ++i) b[i] = Round256<kEncrypt>(b[i], key);
  }
  const __m256i last = _mm256_broadcastsi128_si256(keys[rounds]);
#pragma GCC unroll 16
  for (int i = 0; i < kLanes; ++i) {
    b[i] = LastRound256<kEncrypt>(b[i], last);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * kBlock * i), b[i]);
  }
}

template <bool kEncrypt>
ZELVOR_TARGET_VAES void VaesBlocks(const __m128i* keys, int rounds, const uint8_t* in,
                                   uint8_t* out, size_t count) {
  constexpr size_t kGroup = 2 * kVaesLanes;
  for (; count >= kGroup; count -= kGroup, in += kBlock * kGroup, out += kBlock * kGroup) {
    CryptLanes256<kVaesLanes, kEncrypt>(keys, rounds, in, out);
  }
  for (; count >= 2; count -= 2, in += 2 * kBlock, out += 2 * kBlock) {
    CryptLanes256<1, kEncrypt>(keys, rounds, in, out);
  }
  if (count > 0) CryptLanes<1, kEncrypt>(keys, rounds, in, out);
}

}  // namespace

// The round keys live in a local array for the call and are wiped before it returns.
void AesNiEncryptBlocks(const uint32_t* roundKeys, int rounds, const uint8_t* in, uint8_t* out,
                        size_t count) {
  __m128i keys[kMaxRounds + 1];
  LoadEncryptionKeys(roundKeys, rounds, keys);
  AesNiBlocks<true>(keys, rounds, in, out, count);
  SecureWipe(keys, sizeof keys);
}

void AesNiDecryptBlocks(const uint32_t* roundKeys, int rounds, const uint8_t* in, uint8_t* out,
                        size_t count) {
  __m128i keys[kMaxRounds + 1];
  LoadDecryptionKeys(roundKeys, rounds, keys);
  AesNiBlocks<false>(keys, rounds, in, out, count);
  SecureWipe(keys, sizeof keys);
}

void VaesEncryptBlocks(const uint32_t* roundKeys, int rounds, const uint8_t* in, uint8_t* out,
                       size_t count) {
  __m128i keys[kMaxRounds + 1];
  LoadEncryptionKeys(roundKeys, rounds, keys);
  VaesBlocks<true>(keys, rounds, in, out, count);
  SecureWipe(keys, sizeof keys);
}

void VaesDecryptBlocks(const uint32_t* roundKeys, int rounds, const uint8_t* in, uint8_t* out,
                       size_t count) {
  __m128i keys[kMaxRounds + 1];
  LoadDecryptionKeys(roundKeys, rounds, keys);
  VaesBlocks<false>(keys, rounds, in, out, count);
  SecureWipe(keys, sizeof keys);
}

#endif  // ZELVOR_X86_AES
