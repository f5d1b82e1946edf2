// MD5 against RFC 1321, across the padding edges, and its reuse after MD5Final.
#include "crypto/md5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

using test_support::Hex;

using Bytes = std::vector<uint8_t>;

// Byte i is 31 i + 7 (mod 256); the hard-coded digests below were made with Python's hashlib.
Bytes Pattern(size_t length) {
  Bytes bytes(length);
  // The cast keeps the low eight bits: i = 8 gives 255, i = 9 gives 286 - 256 = 30. As 31 is odd,
  // the bytes repeat only after 256, so the two blocks of a 128-byte input differ and a swapped or
  // repeated block changes the digest.
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
  return bytes;
}

// Feeds the input in pieces of the given sizes, used in turn; a piece of 0 means all at once.
std::string Digest(const Bytes& input, const std::vector<size_t>& pieces = {0}) {
  MD5Context context;
  MD5Init(&context);
  size_t done = 0;
  // Empty input skips the loop, so its digest comes from MD5Init and MD5Final alone. The modulo
  // needs at least one entry in pieces.
  for (size_t k = 0; done < input.size(); ++k) {
    size_t piece = pieces[k % pieces.size()];
    // Cuts the last piece to what is left, so nothing is read past the input: 67 bytes in pieces
    // of 63 go in as 63 and 4.
    if (piece == 0 || piece > input.size() - done) piece = input.size() - done;
    MD5Update(&context, input.data() + done, piece);
    done += piece;
  }
  uint8_t digest[16];
  MD5Final(&context, digest);
  return Hex(digest, 16);
}

std::string Digest(const std::string& text) { return Digest(Bytes(text.begin(), text.end())); }

TEST(MD5Test, Rfc1321Suite) {
  struct Case { const char* input; const char* digest; };
  const Case kCases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Digest(c.input), c.digest) << "input \"" << c.input << '"';
}

TEST(MD5Test, KnownDigestsAroundPaddingEdges) {
  struct Case { size_t length; const char* digest; };
  // Padding adds one byte and an 8-byte length. 55 + 1 + 8 = 64 just fills a block, while 56
  // spills into a second one; 64 and 128 end on a block edge and need a whole block of padding.
  const Case kCases[] = {
      {55, "c9e512626618c9980ef21a96597af94c"},   {56, "ecde7caa08e9f5657c863df107cac60a"},
      {63, "2f0301069e1c40af7f6c8f843b1b13f2"},   {64, "b6bf87c24b1bc334e2541387a92b981b"},
      {65, "f168246f08b6134d66bd2a10343fa9f1"},   {67, "9e5fd316a77b1aaea32a8d3acb93f22f"},
      {128, "3e85b70ffc8df5c735ecf2a8f14f1bee"},  {1000, "2b1e78d5765de9e10495a01412a1cf22"},
  };
  for (const Case& c : kCases) {
    // In the growing pieces below, 1 + 2 + ... + 32 = 63 bytes are waiting when the piece of 64
    // arrives, so it has to complete one block and leave a remainder.
    EXPECT_EQ(Digest(Pattern(c.length)), c.digest) << "length " << c.length;
    // The same input in pieces of 1, 2, 4, ... 128 bytes.
    EXPECT_EQ(Digest(Pattern(c.length), {1, 2, 4, 8, 16, 32, 64, 128}), c.digest)
        << "length " << c.length << " in growing pieces";
  }
}

TEST(MD5Test, EveryLengthUpTo67PiecewiseEqualsWhole) {
  for (size_t length = 0; length <= 67; ++length) {
    const Bytes input = Pattern(length);
    const std::string whole = Digest(input);
    EXPECT_EQ(Digest(input, {1}), whole) << "length " << length << " one byte at a time";
    // The + 1 keeps the piece from being 0, which would mean all at once, and limits the split to
    // two: 67 gives 34 and 33.
    EXPECT_EQ(Digest(input, {length / 2 + 1}), whole) << "length " << length << " in two";
    EXPECT_EQ(Digest(input, {63}), whole) << "length " << length << " in pieces of 63";
  }
}

TEST(MD5Test, FinalLeavesContextInitialised) {
  MD5Context fresh;
  MD5Init(&fresh);
  MD5Context context;
  MD5Init(&context);
  MD5Update(&context, "first message", 13);
  uint8_t digest[16];
  MD5Final(&context, digest);
  // Only the state and the bit count are compared with the fresh context; the second digest below
  // shows that nothing else left over affects the result.
  EXPECT_EQ(Hex(context.state, sizeof context.state), Hex(fresh.state, sizeof fresh.state));
  EXPECT_EQ(context.bitCount[0], 0u);
  EXPECT_EQ(context.bitCount[1], 0u);

  MD5Update(&context, "abc", 3);  // no MD5Init in between
  MD5Final(&context, digest);
  EXPECT_EQ(Hex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
