// The Rijndael engine: byte tables, a key schedule with the reversed rotation, and
// rounds that work in place on a state buffer with three spare columns.
#include "crypto/rijndael.h"

#include <array>
#include <cstring>
#include <new>

#include "crypto/password_keys.h"

namespace {

using ByteTable = std::array<uint8_t, 256>;

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t Times2(uint8_t a) {
  return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0x00));
}

constexpr uint8_t Multiply(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b != 0; b >>= 1, a = Times2(a)) {
    if (b & 1) product ^= a;
  }
  return product;
}

constexpr uint8_t RotateLeft8(uint8_t x, int n) {
  return static_cast<uint8_t>((x << n) | (x >> (8 - n)));
}

// FIPS-197 5.1.1: the multiplicative inverse (0 for 0) followed by the affine map. The
// inverse comes from walking the powers of the generator 03 and their logarithms.
constexpr ByteTable MakeSBox() {
  ByteTable power{}, log{};
  uint8_t x = 1;
  for (int i = 0; i < 255; ++i) {
    power[i] = x;
    log[x] = static_cast<uint8_t>(i);
    x = Multiply(x, 3);
  }
  ByteTable sbox{};
  for (int a = 0; a < 256; ++a) {
    uint8_t inverse = a == 0 ? 0 : power[(255 - log[a]) % 255];
    sbox[a] = static_cast<uint8_t>(inverse ^ RotateLeft8(inverse, 1) ^ RotateLeft8(inverse, 2) ^
                                   RotateLeft8(inverse, 3) ^ RotateLeft8(inverse, 4) ^ 0x63);
  }
  return sbox;
}

constexpr ByteTable MakeInverse(const ByteTable& table) {
  ByteTable inverse{};
  for (int a = 0; a < 256; ++a) inverse[table[a]] = static_cast<uint8_t>(a);
  return inverse;
}

constexpr ByteTable MakeTimes(uint8_t factor) {
  ByteTable table{};
  for (int a = 0; a < 256; ++a) table[a] = Multiply(static_cast<uint8_t>(a), factor);
  return table;
}

// Rcon[j] = x^(j-1) for j = 1 ... 31; the constant is the word's first (low-order) byte.
constexpr std::array<uint32_t, 32> MakeRcon() {
  std::array<uint32_t, 32> rcon{};
  uint8_t x = 1;
  for (int j = 1; j < 32; ++j, x = Times2(x)) rcon[j] = x;
  return rcon;
}

// All tables in one object, so that the rounds reach every one of them from a single base
// register; with eight separate tables the compiler runs out of registers and spills.
struct Tables {
  ByteTable sbox, invSBox, times2, times3, times9, times11, times13, times14;
  std::array<uint32_t, 32> rcon;
};

constexpr Tables MakeTables() {
  Tables t{};
  t.sbox = MakeSBox();
  t.invSBox = MakeInverse(t.sbox);
  t.times2 = MakeTimes(2);
  t.times3 = MakeTimes(3);
  t.times9 = MakeTimes(9);
  t.times11 = MakeTimes(11);
  t.times13 = MakeTimes(13);
  t.times14 = MakeTimes(14);
  t.rcon = MakeRcon();
  return t;
}

constexpr Tables kTables = MakeTables();

static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x53] == 0xED && kTables.sbox[0xFF] == 0x16,
              "S-box");
static_assert(kTables.invSBox[0x63] == 0x00 && kTables.times14[0x01] == 0x0E, "inverse tables");
static_assert(kTables.rcon[1] == 0x01 && kTables.rcon[10] == 0x36 && kTables.rcon[29] != 0, "Rcon");

constexpr int kSpareColumns = 3;

// The word whose bytes in memory are b0, b1, b2, b3 (rows 0-3 of a column), each below 256.
inline uint32_t ColumnWord(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return b0 << 24 | b1 << 16 | b2 << 8 | b3;
#else
  return b0 | b1 << 8 | b2 << 16 | b3 << 24;
#endif
}

// Key expansion on words that hold their four bytes in memory order.
void ExpandKey(const uint8_t* key, int nk, int totalWords, uint32_t* w) {
  std::memcpy(w, key, static_cast<size_t>(nk) * 4);
  for (int i = nk; i < totalWords; ++i) {
    uint8_t t[4];
    std::memcpy(t, &w[i - 1], 4);
    if (i % nk == 0) {
      // Rot([a0, a1, a2, a3]) = [a3, a0, a1, a2] (FIPS-197 rotates the other way), SubWord, Rcon.
      uint8_t rotated[4] = {t[3], t[0], t[1], t[2]};
      for (int k = 0; k < 4; ++k) t[k] = kTables.sbox[rotated[k]];
      t[0] ^= static_cast<uint8_t>(kTables.rcon[i / nk]);
    } else if (nk > 6 && i % nk == 4) {
      for (int k = 0; k < 4; ++k) t[k] = kTables.sbox[t[k]];
    }
    uint32_t tw;
    std::memcpy(&tw, t, 4);
    w[i] = w[i - nk] ^ tw;
  }
}

// One encryption round on the state s[0 .. Nb-1], spares s[Nb .. Nb+2]. Column j is built from
// row r of column j + r; columns are computed left to right, so every column still needed is
// either untouched or a spare copy of columns 0-2.
template <int kNb, bool kMix>
inline void EncryptRound(uint32_t* s, const uint32_t* roundKey) {
  const Tables& t = kTables;
  s[kNb] = s[0];
  s[kNb + 1] = s[1];
  s[kNb + 2] = s[2];
  const uint8_t* in = reinterpret_cast<const uint8_t*>(s);  // byte 4c + r: row r of column c
#pragma GCC unroll 8
  for (int j = 0; j < kNb; ++j) {
    uint32_t a0 = t.sbox[in[4 * j]];
    uint32_t a1 = t.sbox[in[4 * (j + 1) + 1]];
    uint32_t a2 = t.sbox[in[4 * (j + 2) + 2]];
    uint32_t a3 = t.sbox[in[4 * (j + 3) + 3]];
    if (kMix) {
      uint32_t b0 = t.times2[a0] ^ t.times3[a1] ^ a2 ^ a3;
      uint32_t b1 = a0 ^ t.times2[a1] ^ t.times3[a2] ^ a3;
      uint32_t b2 = a0 ^ a1 ^ t.times2[a2] ^ t.times3[a3];
      uint32_t b3 = t.times3[a0] ^ a1 ^ a2 ^ t.times2[a3];
      a0 = b0, a1 = b1, a2 = b2, a3 = b3;
    }
    s[j] = ColumnWord(a0, a1, a2, a3) ^ roundKey[j];
  }
}

// One decryption round on the state s[0 .. Nb-1] with spares s[-3 .. -1]: InvShiftRows,
// InvSubBytes, round key, InvMixColumns. Column j reads row r of column j - r, so columns are
// computed right to left. The round key is XORed byte by byte: InvMixColumns needs the bytes
// apart, and packing the column into a word only to take it apart again costs more than the
// lookups.
template <int kNb, bool kMix>
inline void DecryptRound(uint32_t* s, const uint32_t* roundKey) {
  const Tables& t = kTables;
  s[-3] = s[kNb - 3];
  s[-2] = s[kNb - 2];
  s[-1] = s[kNb - 1];
  const uint8_t* in = reinterpret_cast<const uint8_t*>(s);  // byte 4c + r: row r of column c
  const uint8_t* key = reinterpret_cast<const uint8_t*>(roundKey);
#pragma GCC unroll 8
  for (int j = kNb - 1; j >= 0; --j) {
    uint32_t a0 = t.invSBox[in[4 * j]] ^ key[4 * j];
    uint32_t a1 = t.invSBox[in[4 * (j - 1) + 1]] ^ key[4 * j + 1];
    uint32_t a2 = t.invSBox[in[4 * (j - 2) + 2]] ^ key[4 * j + 2];
    uint32_t a3 = t.invSBox[in[4 * (j - 3) + 3]] ^ key[4 * j + 3];
    if (kMix) {
      uint32_t b0 = t.times14[a0] ^ t.times11[a1] ^ t.times13[a2] ^ t.times9[a3];
      uint32_t b1 = t.times9[a0] ^ t.times14[a1] ^ t.times11[a2] ^ t.times13[a3];
      uint32_t b2 = t.times13[a0] ^ t.times9[a1] ^ t.times14[a2] ^ t.times11[a3];
      uint32_t b3 = t.times11[a0] ^ t.times13[a1] ^ t.times9[a2] ^ t.times14[a3];
      a0 = b0, a1 = b1, a2 = b2, a3 = b3;
    }
    s[j] = ColumnWord(a0, a1, a2, a3);
  }
}

// Calls round(i) for i = 1 ... rounds - 1. With kRounds fixed at compile time the calls are laid
// out one after another, which the containers' 16-byte block and key (10 rounds) gain a tenth
// from; the other sizes keep the loop (laid out, all of them would take 250 KB of code).
template <int kRounds, class Round>
inline void ForEachMiddleRound(int rounds, Round round) {
  if (kRounds != 0) {
#pragma GCC unroll 16
    for (int i = 1; i < kRounds; ++i) round(i);
  } else {
    for (int i = 1; i < rounds; ++i) round(i);
  }
}

template <int kNb, int kRounds = 0>
void EncryptState(uint32_t* s, const uint32_t* roundKeys, int nr, const uint8_t* in,
                  uint8_t* out) {
  const int rounds = kRounds != 0 ? kRounds : nr;
  std::memcpy(s, in, kNb * 4);
  for (int j = 0; j < kNb; ++j) s[j] ^= roundKeys[j];
  ForEachMiddleRound<kRounds>(rounds, [&](int i) {
    EncryptRound<kNb, true>(s, roundKeys + i * kNb);
  });
  EncryptRound<kNb, false>(s, roundKeys + rounds * kNb);
  std::memcpy(out, s, kNb * 4);
}

template <int kNb, int kRounds = 0>
void DecryptState(uint32_t* s, const uint32_t* roundKeys, int nr, const uint8_t* in,
                  uint8_t* out) {
  const int rounds = kRounds != 0 ? kRounds : nr;
  std::memcpy(s, in, kNb * 4);
  for (int j = 0; j < kNb; ++j) s[j] ^= roundKeys[rounds * kNb + j];
  ForEachMiddleRound<kRounds>(rounds, [&](int i) {
    DecryptRound<kNb, true>(s, roundKeys + (rounds - i) * kNb);
  });
  DecryptRound<kNb, false>(s, roundKeys);
  std::memcpy(out, s, kNb * 4);
}

bool IsValidSize(int size) { return size == 16 || size == 24 || size == 32; }

}  // namespace

CRijndael::~CRijndael() { Reset(); }

int CRijndael::MakeKey(const uint8_t* key, int keySize, int blockSize, bool forDecryption) {
  if (!IsValidSize(keySize) || !IsValidSize(blockSize)) return -1;
  Reset();
  int nb = blockSize / 4;
  int nk = keySize / 4;
  int nr = (nb > nk ? nb : nk) + 6;
  int totalWords = (nr + 1) * nb;
  m_roundKeys = new (std::nothrow) uint32_t[totalWords];
  m_state = new (std::nothrow) uint32_t[nb + kSpareColumns];
  if (m_roundKeys == nullptr || m_state == nullptr) {  // no memory: left without a schedule
    Reset();
    return -1;
  }
  ExpandKey(key, nk, totalWords, m_roundKeys);
  m_nb = static_cast<uint8_t>(nb);
  m_nr = static_cast<uint8_t>(nr);
  m_forDecryption = forDecryption ? 1 : 0;
  return 1;
}

// The state buffer has Nb + 3 words whichever direction it was made for; encryption keeps its
// spares behind the state and decryption in front of it, so either call stays inside it.
void CRijndael::EncryptBlock(const uint8_t* in, uint8_t* out) {
  switch (m_nb) {
    case 4:
      if (m_nr == 10) EncryptState<4, 10>(m_state, m_roundKeys, m_nr, in, out);
      else EncryptState<4>(m_state, m_roundKeys, m_nr, in, out);
      break;
    case 6: EncryptState<6>(m_state, m_roundKeys, m_nr, in, out); break;
    case 8: EncryptState<8>(m_state, m_roundKeys, m_nr, in, out); break;
    default: break;  // no schedule
  }
}

void CRijndael::DecryptBlock(const uint8_t* in, uint8_t* out) {
  if (m_state == nullptr) return;  // no schedule
  uint32_t* s = m_state + kSpareColumns;
  switch (m_nb) {
    case 4:
      if (m_nr == 10) DecryptState<4, 10>(s, m_roundKeys, m_nr, in, out);
      else DecryptState<4>(s, m_roundKeys, m_nr, in, out);
      break;
    case 6: DecryptState<6>(s, m_roundKeys, m_nr, in, out); break;
    case 8: DecryptState<8>(s, m_roundKeys, m_nr, in, out); break;
    default: break;  // no schedule
  }
}

// The round keys reveal the key and the state the last block, so both are wiped before release.
void CRijndael::Reset() {
  if (m_roundKeys != nullptr) {
    SecureWipe(m_roundKeys, static_cast<size_t>(m_nr + 1) * m_nb * sizeof(uint32_t));
    delete[] m_roundKeys;
    m_roundKeys = nullptr;
  }
  if (m_state != nullptr) {
    SecureWipe(m_state, static_cast<size_t>(m_nb + kSpareColumns) * sizeof(uint32_t));
    delete[] m_state;
    m_state = nullptr;
  }
  m_nb = 0;
  m_nr = 0;
  m_forDecryption = 0;
}
