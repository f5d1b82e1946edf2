#pragma once
// CRijndael's rounds for 16-byte blocks on the processor's AES instructions, used by its block
// calls once ProcessorFeatures() has said the instructions are there: on a processor without
// them these functions fault.
//
// With a 16-byte block, Rijndael's rounds are exactly those of AES; only the key schedule (our
// rotation) differs, and these functions take the round keys that schedule made.
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#define ZELVOR_X86_AES 1

// roundKeys: rounds + 1 round keys of 16 bytes in memory order (CRijndael::RoundKeys() of a
// 16-byte block), rounds 10, 12 or 14; the same schedule serves both directions. count blocks
// from in to out; in == out allowed, any alignment.
void AesNiEncryptBlocks(const uint32_t* roundKeys, int rounds, const uint8_t* in, uint8_t* out,
                        size_t count);
void AesNiDecryptBlocks(const uint32_t* roundKeys, int rounds, const uint8_t* in, uint8_t* out,
                        size_t count);
// The same on 256-bit registers, two blocks a register (VAES and AVX2).
void VaesEncryptBlocks(const uint32_t* roundKeys, int rounds, const uint8_t* in, uint8_t* out,
                       size_t count);
void VaesDecryptBlocks(const uint32_t* roundKeys, int rounds, const uint8_t* in, uint8_t* out,
                       size_t count);
#endif
