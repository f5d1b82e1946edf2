// CRijndael against a plain reference written here, against pasted known answers, and
// against FIPS-197 Appendix C.
#include "tests/crypto/known_answers.h"
#include "crypto/rijndael.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using test_support::Hex;

std::string Hex(const Bytes& bytes) { return Hex(bytes.data(), bytes.size()); }

// Takes two digits at a time, so "0a10" becomes the bytes 10 and 16. The bound i + 1 < size drops
// an odd last digit, and std::stoul throws on a pair that does not begin with a number.
Bytes FromHex(const std::string& text) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// ---------------------------------------------------------------------------------------------
// Reference: FIPS-197 written out directly on a 4 x Nb byte matrix, generic in Nb, Nk and Nr.
// It shares nothing with the engine: the S-box comes from a brute-force inverse and the bitwise
// affine formula, and every step is its own loop. Rows shift by 1, 2, 3 for every Nb.
namespace ref {

enum class Rotation { kFips, kEngine };  // [a1,a2,a3,a0] or [a3,a0,a1,a2]

// Shift-and-add multiplication in GF(2^8): at step bit, a holds the first factor times x^bit, and
// it is XORed in where b has that bit set. For Multiply(0x80, 2), bit 0 adds nothing, a becomes
// 0x1B, and bit 1 then adds it, so the product is 0x1B.
uint8_t Multiply(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (b & (1 << bit)) product ^= a;
    // The cast drops the ninth bit after the shift; XOR with 0x1B makes up for it, which is
    // reduction by x^8 + x^4 + x^3 + x + 1.
    a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
  }
  return product;
}

// Finds the inverse by trying each b from 1 to 255, then applies the affine step bit by bit. Zero
// has no inverse: the loop does not run, inverse stays 0, and the result is 0x63. For a = 1 the
// inverse is 1, whose bit lands in result bits 0 to 4, giving 0x1F ^ 0x63 = 0x7C.
uint8_t SBox(uint8_t a) {
  uint8_t inverse = 0;
  for (int b = 1; b < 256 && a != 0; ++b) {
    if (Multiply(a, static_cast<uint8_t>(b)) == 1) inverse = static_cast<uint8_t>(b);
  }
  uint8_t result = 0;
  for (int i = 0; i < 8; ++i) {
    int bit = (inverse >> i) ^ (inverse >> ((i + 4) % 8)) ^ (inverse >> ((i + 5) % 8)) ^
              (inverse >> ((i + 6) % 8)) ^ (inverse >> ((i + 7) % 8)) ^ (0x63 >> i);
    // The shifted values still carry higher bits of the inverse, so the mask keeps just the lowest
    // one before it moves to place i.
    result |= static_cast<uint8_t>((bit & 1) << i);
  }
  return result;
}

// The table is filled on the first call and kept, because one SBox call for a nonzero byte costs
// 255 field multiplications.
uint8_t Sub(uint8_t a) {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = SBox(static_cast<uint8_t>(i));
    return t;
  }();
  return table[a];
}

// The larger of block and key decides the count: 16 and 16 give 10 rounds, a 24-byte block with a
// 16-byte key gives 12, and a 32 on either side gives 14.
int Rounds(size_t blockBytes, size_t keyBytes) {
  return static_cast<int>(std::max(blockBytes, keyBytes) / 4 + 6);
}

// The expanded key as bytes: word i is bytes 4i .. 4i+3.
Bytes ExpandKey(const Bytes& key, size_t blockBytes, Rotation rotation) {
  const size_t nk = key.size() / 4, nb = blockBytes / 4;
  // One round key of nb words for each round, plus one that is added before round 1. A 16-byte
  // block and key need 11 * 4 = 44 words, or 176 bytes.
  const size_t total = (Rounds(blockBytes, key.size()) + 1) * nb;
  std::vector<std::array<uint8_t, 4>> w(total);
  for (size_t i = 0; i < nk; ++i) std::copy(&key[4 * i], &key[4 * i] + 4, w[i].begin());
  // The round constant doubles in the field, not as an integer: after 0x80 comes 0x1B. A 16-byte
  // key with a 32-byte block needs 120 words and so uses 29 constants, which is why they are
  // computed as they are needed.
  uint8_t rcon = 1;
  for (size_t i = nk; i < total; ++i) {
    std::array<uint8_t, 4> t = w[i - 1];
    if (i % nk == 0) {
      // The two rotations part ways here. If the previous word is 0c 0d 0e 0f, kFips gives 0d 0e
      // 0f 0c and kEngine gives 0f 0c 0d 0e. The constant goes into byte 0 after the rotation, so
      // it meets a different key byte in each.
      if (rotation == Rotation::kFips) {
        std::rotate(t.begin(), t.begin() + 1, t.end());
      } else {
        std::rotate(t.begin(), t.begin() + 3, t.end());
      }
      for (auto& b : t) b = Sub(b);
      t[0] ^= rcon;
      rcon = Multiply(rcon, 2);
    } else if (nk > 6 && i % nk == 4) {
      for (auto& b : t) b = Sub(b);
    }
    for (int k = 0; k < 4; ++k) w[i][k] = w[i - nk][k] ^ t[k];
  }
  Bytes bytes;
  for (const auto& word : w) bytes.insert(bytes.end(), word.begin(), word.end());
  return bytes;
}

using State = std::array<std::array<uint8_t, 8>, 4>;  // [row][column], Nb columns used

// Word round * nb + c covers column c, and its byte r covers row r. With nb = 4, round 2, column 1
// and row 3 take byte 4 * 9 + 3 = 39 of the schedule.
void AddRoundKey(State& s, const Bytes& w, int round, int nb) {
  for (int c = 0; c < nb; ++c) {
    for (int r = 0; r < 4; ++r) s[r][c] ^= w[4 * (round * nb + c) + r];
  }
}

void SubBytes(State& s, int nb) {
  for (auto& row : s) {
    for (int c = 0; c < nb; ++c) row[c] = Sub(row[c]);
  }
}

// Rotates row r left by r places; row 0 stays. The end is begin + nb, not the end of the array, or
// the unused columns of a 16- or 24-byte block would be rotated into the state.
void ShiftRows(State& s, int nb) {
  for (int r = 1; r < 4; ++r) std::rotate(s[r].begin(), s[r].begin() + r, s[r].begin() + nb);
}

void MixColumns(State& s, int nb) {
  static const uint8_t kMatrix[4][4] = {{2, 3, 1, 1}, {1, 2, 3, 1}, {1, 1, 2, 3}, {3, 1, 1, 2}};
  for (int c = 0; c < nb; ++c) {
    // A copy is needed because each row's result depends on all four old bytes, while s[r][c] is
    // overwritten row by row.
    uint8_t column[4] = {s[0][c], s[1][c], s[2][c], s[3][c]};
    for (int r = 0; r < 4; ++r) {
      s[r][c] = 0;
      for (int k = 0; k < 4; ++k) s[r][c] ^= Multiply(kMatrix[r][k], column[k]);
    }
  }
}

// The block size comes from the length of plain, so the caller must pass 16, 24 or 32 bytes. One
// round key goes in before round 1, and the last round leaves out MixColumns.
Bytes Encrypt(const Bytes& key, const Bytes& plain, Rotation rotation) {
  const int nb = static_cast<int>(plain.size() / 4);
  const int nr = Rounds(plain.size(), key.size());
  const Bytes w = ExpandKey(key, plain.size(), rotation);
  State s{};
  // The state fills column by column: byte 6 goes to row 2 of column 1. The output loop reads it
  // back in the same order.
  for (size_t k = 0; k < plain.size(); ++k) s[k % 4][k / 4] = plain[k];
  AddRoundKey(s, w, 0, nb);
  for (int round = 1; round <= nr; ++round) {
    SubBytes(s, nb);
    ShiftRows(s, nb);
    if (round != nr) MixColumns(s, nb);
    AddRoundKey(s, w, round, nb);
  }
  Bytes out(plain.size());
  for (size_t k = 0; k < out.size(); ++k) out[k] = s[k % 4][k / 4];
  return out;
}

}  // namespace ref
// ---------------------------------------------------------------------------------------------

constexpr int kSizes[] = {16, 24, 32};

// Each byte keeps the low 8 bits of i * multiplier + offset. With 0x11 and 0, byte 15 is 0xFF and
// byte 16 is 0x110, cut to 0x10.
Bytes Pattern(size_t length, int multiplier, int offset) {
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * multiplier + offset);
  return bytes;
}

// Uses a new cipher for each call, so no earlier key can affect the result. The check on MakeKey
// is EXPECT_EQ because ASSERT_EQ cannot be used in a function that returns a value.
Bytes EngineEncrypt(const Bytes& key, const Bytes& plain) {
  CRijndael cipher;
  EXPECT_EQ(cipher.MakeKey(key.data(), static_cast<int>(key.size()),
                           static_cast<int>(plain.size()), false), 1);
  Bytes out(plain.size());
  cipher.EncryptBlock(plain.data(), out.data());
  return out;
}

TEST(RijndaelTest, MatchesReferenceForAllSizePairs) {
  for (int blockSize : kSizes) {
    for (int keySize : kSizes) {
      for (int vector = 0; vector < 3; ++vector) {
        SCOPED_TRACE(testing::Message() << "block " << blockSize << " key " << keySize
                                        << " vector " << vector);
        // Vector 0 is the same key and plaintext pattern as the known answers; vectors 1 and 2
        // change both multiplier and offset, so that the bytes do not simply count up from zero.
        Bytes key = Pattern(keySize, 37 * vector + 1, 91 * vector);
        Bytes plain = Pattern(blockSize, 0x11 + 50 * vector, 7 * vector);
        EXPECT_EQ(Hex(EngineEncrypt(key, plain)),
                  Hex(ref::Encrypt(key, plain, ref::Rotation::kEngine)));

        CRijndael cipher;
        ASSERT_EQ(cipher.MakeKey(key.data(), keySize, blockSize, false), 1);
        // Comparing the whole schedule as well as the ciphertext tells a fault in key expansion
        // from one in the rounds.
        size_t scheduleBytes = (cipher.Rounds() + 1) * blockSize;
        EXPECT_EQ(Hex(cipher.RoundKeys(), scheduleBytes),
                  Hex(ref::ExpandKey(key, blockSize, ref::Rotation::kEngine)));
      }
    }
  }
}

// Computed once with the reference above (and with an independent Python model); they pin the
// container format. Key 00 01 02 ..., plaintext 00 11 22 ... (byte i = 0x11 * i mod 256).
TEST(RijndaelTest, KnownAnswers) {
  for (const KnownAnswer& c : kKnownAnswers) {
    SCOPED_TRACE(testing::Message() << "block " << c.blockSize << " key " << c.keySize);
    Bytes key = Pattern(c.keySize, 1, 0), plain = Pattern(c.blockSize, 0x11, 0);
    EXPECT_EQ(Hex(EngineEncrypt(key, plain)), c.cipherHex);

    CRijndael decrypt;
    ASSERT_EQ(decrypt.MakeKey(key.data(), c.keySize, c.blockSize, true), 1);
    // Decryption starts from the pasted ciphertext, not from what EngineEncrypt returned, so it is
    // checked even if encryption is wrong.
    Bytes cipherText = FromHex(c.cipherHex), back(c.blockSize);
    decrypt.DecryptBlock(cipherText.data(), back.data());
    EXPECT_EQ(Hex(back), Hex(plain));
  }
}

// FIPS-197 Appendix C: the reference with the standard rotation reproduces the published
// ciphertexts, so it is a faithful FIPS-197; the engine differs from it only by the rotation.
TEST(RijndaelTest, Fips197AppendixC) {
  const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
  struct Case { int keySize; const char* fipsHex; };
  const Case kCases[] = {{16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
                         {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
                         {32, "8ea2b7ca516745bfeafc49904b496089"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "key " << c.keySize);
    Bytes key = Pattern(c.keySize, 1, 0);
    EXPECT_EQ(Hex(ref::Encrypt(key, plain, ref::Rotation::kFips)), c.fipsHex);
    const std::string engine = Hex(EngineEncrypt(key, plain));
    EXPECT_NE(engine, c.fipsHex);
    EXPECT_EQ(engine, Hex(ref::Encrypt(key, plain, ref::Rotation::kEngine)));
  }

  // C.1 key schedule: words 0-3 are the key; word 4 is not FIPS-197's d6aa74fd.
  const Bytes key = Pattern(16, 1, 0);
  CRijndael cipher;
  ASSERT_EQ(cipher.MakeKey(key.data(), 16, 16, false), 1);
  EXPECT_EQ(Hex(cipher.RoundKeys(), 16), Hex(key));
  // The first 16 key bytes take 32 hex digits, so the 8 digits from 32 on are word 4, the first
  // one derived.
  EXPECT_EQ(Hex(ref::ExpandKey(key, 16, ref::Rotation::kFips)).substr(32, 8), "d6aa74fd");
  EXPECT_NE(Hex(cipher.RoundKeys() + 4, 4), "d6aa74fd");
}

TEST(RijndaelTest, RoundTripAllSizePairsAlsoInPlace) {
  for (int blockSize : kSizes) {
    for (int keySize : kSizes) {
      SCOPED_TRACE(testing::Message() << "block " << blockSize << " key " << keySize);
      const Bytes key = Pattern(keySize, 13, 200);
      CRijndael encrypt, decrypt;
      ASSERT_EQ(encrypt.MakeKey(key.data(), keySize, blockSize, false), 1);
      ASSERT_EQ(decrypt.MakeKey(key.data(), keySize, blockSize, true), 1);
      // Eight different blocks go through the same two ciphers, so a call that altered the key
      // schedule would spoil a later block.
      for (int block = 0; block < 8; ++block) {
        const Bytes plain = Pattern(blockSize, 29 * block + 3, block);
        Bytes cipherText(blockSize), back(blockSize);
        encrypt.EncryptBlock(plain.data(), cipherText.data());
        decrypt.DecryptBlock(cipherText.data(), back.data());
        EXPECT_NE(Hex(cipherText), Hex(plain));
        EXPECT_EQ(Hex(back), Hex(plain));

        // Input and output are the same buffer here; an implementation that wrote output before it
        // had read all the input would differ from the two-buffer result.
        Bytes inPlace = plain;
        encrypt.EncryptBlock(inPlace.data(), inPlace.data());
        EXPECT_EQ(Hex(inPlace), Hex(cipherText));
        decrypt.DecryptBlock(inPlace.data(), inPlace.data());
        EXPECT_EQ(Hex(inPlace), Hex(plain));
      }
    }
  }
}

TEST(RijndaelTest, RoundsAndBlockSize) {
  struct Case { int blockSize, keySize, rounds; };
  const Case kCases[] = {{16, 16, 10}, {16, 24, 12}, {16, 32, 14}, {24, 16, 12}, {24, 24, 12},
                         {24, 32, 14}, {32, 16, 14}, {32, 24, 14}, {32, 32, 14}};
  // One 32-byte key serves every row; the shorter key sizes use its beginning.
  const Bytes key = Pattern(32, 1, 0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "block " << c.blockSize << " key " << c.keySize);
    CRijndael cipher;
    ASSERT_EQ(cipher.MakeKey(key.data(), c.keySize, c.blockSize, false), 1);
    EXPECT_EQ(cipher.Rounds(), c.rounds);
    EXPECT_EQ(cipher.BlockSize(), c.blockSize);
  }
}

TEST(RijndaelTest, BadSizesChangeNothing) {
  // The key buffer holds 64 bytes, as long as the largest size in the table, so that row stays
  // within it even if the key were read.
  const Bytes key = Pattern(64, 1, 0), plain = Pattern(24, 0x11, 0);
  CRijndael cipher;
  // Starts from a working schedule with 14 rounds. Each refused call must return -1 and leave the
  // block size, round count and ciphertext of this one as they were.
  ASSERT_EQ(cipher.MakeKey(key.data(), 32, 24, false), 1);
  Bytes before(24);
  cipher.EncryptBlock(plain.data(), before.data());

  struct Case { int keySize, blockSize; };
  const Case kCases[] = {{8, 16},  {20, 16}, {64, 16}, {16, 8},
                         {16, 20}, {16, 64}, {0, 0},   {-16, 16}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "key " << c.keySize << " block " << c.blockSize);
    EXPECT_EQ(cipher.MakeKey(key.data(), c.keySize, c.blockSize, false), -1);
    EXPECT_EQ(cipher.BlockSize(), 24);
    EXPECT_EQ(cipher.Rounds(), 14);
    Bytes after(24);
    cipher.EncryptBlock(plain.data(), after.data());
    EXPECT_EQ(Hex(after), Hex(before));
  }
}

TEST(RijndaelTest, ResetAndRekey) {
  const Bytes key = Pattern(32, 1, 0), plain = Pattern(16, 0x11, 0);
  CRijndael cipher;
  cipher.Reset();  // never keyed
  // The 32-byte sizes fill 15 * 32 = 480 schedule bytes and the next call only 176, so leftovers
  // of the longer schedule or its round count would show in the ciphertext.
  ASSERT_EQ(cipher.MakeKey(key.data(), 32, 32, false), 1);
  ASSERT_EQ(cipher.MakeKey(key.data(), 16, 16, false), 1);  // replaces the first schedule
  Bytes out(16);
  cipher.EncryptBlock(plain.data(), out.data());
  EXPECT_EQ(Hex(out), "862412197cf02ef6eb6e4868006a1434");

  // A second Reset on an empty cipher must also be harmless, and the object must take a new key
  // afterwards and give the same ciphertext as before.
  cipher.Reset();
  cipher.Reset();
  EXPECT_EQ(cipher.RoundKeys(), nullptr);
  EXPECT_EQ(cipher.Rounds(), 0);
  ASSERT_EQ(cipher.MakeKey(key.data(), 16, 16, false), 1);
  cipher.EncryptBlock(plain.data(), out.data());
  EXPECT_EQ(Hex(out), "862412197cf02ef6eb6e4868006a1434");
}

}  // namespace
