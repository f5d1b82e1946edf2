// The strong container's primitives against their published answers: RFC 9106 for Argon2id,
// RFC 5869 for HKDF-SHA256; AES-256-GCM's tag refusing a changed byte, nonce or associated data.
#include "crypto/strong_crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/test_support.h"

namespace {

using test_support::Hex;

std::string Repeat(uint8_t byte, size_t count) { return std::string(count, static_cast<char>(byte)); }

// Like the text form used for the vectors: two digits make one byte, and an odd last digit is
// ignored.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

TEST(Argon2idTest, Rfc9106Vector) {
  // The published vector includes a secret and associated data, so it goes through Argon2idKeyed.
  // Its cost is 3 passes, 32 KiB and 4 lanes, the least memory Argon2 allows for four lanes at 8
  // KiB each.
  const std::string password = Repeat(1, 32), salt = Repeat(2, 16), secret = Repeat(3, 8), ad = Repeat(4, 12);
  uint8_t tag[32];
  ASSERT_EQ(1, Argon2idKeyed(password.data(), password.size(), salt.data(), salt.size(), secret.data(),
                             secret.size(), ad.data(), ad.size(), Argon2Cost{3, 32, 4}, tag, sizeof tag));
  EXPECT_EQ("0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659", Hex(tag, sizeof tag));
}

// The form the container uses (no secret, no associated data), on one lane and on several:
// the answers were made with Python's argon2-cffi (hash_secret_raw, Type.ID).
TEST(Argon2idTest, PlainFormOnOneLaneAndOnMany) {
  struct Case {
    Argon2Cost cost;
    const char* hex;
  } cases[] = {
      {{1, 64, 1}, "59bf4338b29483094be5f8da77db5f08f534481028d0f118fdebc9461c2d511d"},
      {{2, 256, 4}, "765f861cbdb5b87c255f149b3aeadf206d08e1babce940b97a502a7bb3995c05"},
  };
  for (const Case& c : cases) {
    uint8_t key[32];
    ASSERT_EQ(1, Argon2id("password", 8, "saltsaltsaltsalt", 16, c.cost, key, sizeof key));
    // The lane count in the message shows whether the single-lane or the four-lane row failed.
    EXPECT_EQ(c.hex, Hex(key, sizeof key)) << c.cost.lanes << " lanes";
  }
}

// Both rows ask for 42 bytes, which is one whole SHA-256 output of 32 and 10 bytes of a second, so
// chaining the blocks and cutting the last one are both tested. The second row passes zero lengths
// for salt and info.
TEST(HkdfSha256Test, Rfc5869Vectors) {
  struct Case {
    std::string ikm, salt, info;
    size_t length;
    const char* okm;
  } cases[] = {
      {Repeat(0x0b, 22), FromHex("000102030405060708090a0b0c"), FromHex("f0f1f2f3f4f5f6f7f8f9"), 42,
       "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
      {Repeat(0x0b, 22), "", "", 42,
       "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> okm(c.length);
    ASSERT_EQ(1, HkdfSha256(c.ikm.data(), c.ikm.size(), c.salt.data(), c.salt.size(), c.info.data(),
                            c.info.size(), okm.data(), okm.size()));
    EXPECT_EQ(c.okm, Hex(okm.data(), okm.size()));
  }
}

TEST(GcmCipherTest, TagRefusesAnyChange) {
  uint8_t key[32], nonce[12] = {7};
  for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i);
  const std::string plain = test_support::PatternBytes(100, 3), ad = "header";
  CGcmCipher cipher;
  ASSERT_EQ(1, cipher.SetKey(key));
  // Seal encrypts in place, so it gets a copy and plain stays available for comparison.
  std::string sealed = plain;
  uint8_t tag[16];
  ASSERT_EQ(1, cipher.Seal(nonce, ad.data(), ad.size(), reinterpret_cast<uint8_t*>(&sealed[0]), sealed.size(), tag));
  ASSERT_NE(plain, sealed);

  // Takes data by value because Open also works in place; each attempt then starts from undamaged
  // input. The result is true only if the tag is accepted and the plaintext comes back. A
  // nonceByte of 7 rebuilds the nonce used for sealing.
  auto opens = [&](std::string data, uint8_t nonceByte, const std::string& with) {
    uint8_t n[12] = {nonceByte};
    return cipher.Open(n, with.data(), with.size(), reinterpret_cast<uint8_t*>(&data[0]), data.size(), tag) == 1 &&
           data == plain;
  };
  // The unchanged message must open first; without this, the refusals below could come from a
  // lambda that fails on everything.
  EXPECT_TRUE(opens(sealed, 7, ad));
  std::string changed = sealed;
  changed[99] ^= 1;
  EXPECT_FALSE(opens(changed, 7, ad));
  // Must directly follow the refused Open, before another call can set a different error.
  EXPECT_EQ(platform::kErrorInvalidData, platform::LastErrorCode());
  EXPECT_FALSE(opens(sealed, 8, ad));
  // Only the associated data differs, by one letter's case; it is not encrypted, but the tag
  // covers it.
  EXPECT_FALSE(opens(sealed, 7, "headeR"));

  // An empty message still has a tag that holds only for its nonce.
  uint8_t emptyTag[16];
  ASSERT_EQ(1, cipher.Seal(nonce, nullptr, 0, nullptr, 0, emptyTag));
  EXPECT_EQ(1, cipher.Open(nonce, nullptr, 0, nullptr, 0, emptyTag));
  uint8_t other[12] = {8};
  EXPECT_EQ(0, cipher.Open(other, nullptr, 0, nullptr, 0, emptyTag));
}

}  // namespace
