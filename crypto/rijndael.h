#pragma once
// Rijndael block cipher, one block at a time (no chaining), for 16/24/32-byte blocks and keys.
//
// It differs from FIPS-197 in two points that stored containers depend on: the key schedule
// rotates a word the other way ([a0,a1,a2,a3] -> [a3,a0,a1,a2]), and rows 1, 2, 3 shift by
// 1, 2, 3 columns for every block size (the Rijndael proposal shifts by 1, 3, 4 for 32-byte
// blocks). With 16-byte block and key it is AES-128 but for that rotation.
//
// This engine works through byte lookup tables and is NOT constant-time: its memory accesses
// depend on key and data, so it can leak them through cache timing to code on the same machine.
#include <cstddef>
#include <cstdint>

class CRijndael {
 public:
  CRijndael() = default;
  ~CRijndael();
  CRijndael(const CRijndael&) = delete;
  CRijndael& operator=(const CRijndael&) = delete;

  // Returns 1, or -1 (changing nothing) when keySize or blockSize is not 16, 24 or 32.
  int MakeKey(const uint8_t* key, int keySize, int blockSize, bool forDecryption);
  void EncryptBlock(const uint8_t* in, uint8_t* out);  // in == out allowed
  void DecryptBlock(const uint8_t* in, uint8_t* out);  // in == out allowed
  // count blocks in one call, each exactly as EncryptBlock / DecryptBlock would do it; in == out
  // allowed (no other overlap), any alignment. 16-byte blocks run on the processor's AES
  // instructions when it has them (see rijndael_bulk.h).
  void EncryptBlocks(const uint8_t* in, uint8_t* out, size_t count);
  void DecryptBlocks(const uint8_t* in, uint8_t* out, size_t count);
  void Reset();

  int BlockSize() const { return m_nb * 4; }
  int Rounds() const { return m_nr; }
  const uint32_t* RoundKeys() const { return m_roundKeys; }

 private:
  uint32_t* m_state = nullptr;      // Nb + 3 words: the state and three spare columns
  uint32_t* m_roundKeys = nullptr;  // (Nr + 1) * Nb words
  uint8_t m_nb = 0;
  uint8_t m_nr = 0;
  uint8_t m_forDecryption = 0;
};
