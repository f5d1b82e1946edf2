// CRijndael's block calls on every path: the generic engine, AES-NI and VAES each give exactly
// what EncryptBlock and DecryptBlock give. A path this processor lacks is skipped, and says so.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/crypto/known_answers.h"
#include "crypto/rijndael.h"
#include "crypto/rijndael_bulk.h"
#include "tests/test_support.h"

// Test names and failure messages show the path by name.
void PrintTo(BulkPath path, std::ostream* out) { *out << BulkPathName(path); }

namespace {

using Bytes = std::vector<uint8_t>;
using test_support::Hex;

Bytes RandomBytes(size_t length, std::mt19937& random) {
  Bytes bytes(length);
  // Takes one generator step per byte and keeps its low eight bits. The generator is passed by
  // reference, so successive calls give different data.
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

Bytes Pattern(size_t length, int multiplier) {
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * multiplier);
  return bytes;
}

// Each test runs on the path it names and leaves the first choice behind.
class BulkPathTest : public testing::TestWithParam<BulkPath> {
 protected:
  void SetUp() override {
    // The selection outlives the test object, hence the reset in TearDown. A skip here keeps the
    // test body from running, but TearDown still follows.
    if (!SelectBulkPath(GetParam())) {
      GTEST_SKIP() << "this processor has no " << BulkPathName(GetParam())
                   << " instructions: that path was NOT tested here";
    }
  }
  void TearDown() override { ForceGenericBulkPath(false); }
};

// Key 00 01 02 ..., plaintext byte i = 0x11 * i: the engine's known answers, three blocks at a
// time at an odd address, there and back in place.
TEST_P(BulkPathTest, KnownAnswers) {
  constexpr int kBlocks = 3;
  for (const KnownAnswer& c : kKnownAnswers) {
    SCOPED_TRACE(testing::Message() << "block " << c.blockSize << " key " << c.keySize);
    const Bytes key = Pattern(c.keySize, 1), plain = Pattern(c.blockSize, 0x11);
    // One spare byte in front shifts the blocks to the odd address: 1 + 3 * 32 = 97 bytes for the
    // largest block size.
    Bytes buffer(1 + kBlocks * c.blockSize);
    uint8_t* blocks = buffer.data() + 1;
    // All three blocks hold the same plaintext, so each must give the same known answer; a path
    // that mixed up neighbouring blocks or chained them would fail.
    for (int i = 0; i < kBlocks; ++i) memcpy(blocks + i * c.blockSize, plain.data(), plain.size());

    // The last argument of MakeKey sets the direction, so each direction has an object of its own.
    // Block sizes 24 and 32 are outside AES, yet the answers must hold for them too, whichever
    // path is selected.
    CRijndael encrypt, decrypt;
    ASSERT_EQ(encrypt.MakeKey(key.data(), c.keySize, c.blockSize, false), 1);
    ASSERT_EQ(decrypt.MakeKey(key.data(), c.keySize, c.blockSize, true), 1);
    encrypt.EncryptBlocks(blocks, blocks, kBlocks);
    for (int i = 0; i < kBlocks; ++i) EXPECT_EQ(Hex(blocks + i * c.blockSize, c.blockSize), c.cipherHex);
    // Starts from the ciphertext that EncryptBlocks left in the buffer, so the plaintext must come
    // back in place.
    decrypt.DecryptBlocks(blocks, blocks, kBlocks);
    for (int i = 0; i < kBlocks; ++i) EXPECT_EQ(Hex(blocks + i * c.blockSize, c.blockSize), Hex(plain.data(), plain.size()));
  }
}

// 1 ... 255 blocks of random data from and to addresses at every offset within 16 bytes, apart
// and in place: the same bytes as one block call per block, and nothing written outside them.
TEST_P(BulkPathTest, EqualsOneBlockCallsForEveryCount) {
  constexpr size_t kBlock = 16, kMaxBlocks = 255, kSlack = 32;
  // The fixed seed makes every run use the same keys, data and offsets, so a failing count can be
  // repeated.
  std::mt19937 random(20240601);
  for (int keySize : {16, 24, 32}) {
    for (bool encrypt : {true, false}) {
      SCOPED_TRACE(testing::Message() << "key " << keySize << (encrypt ? " encrypt" : " decrypt"));
      const Bytes key = RandomBytes(keySize, random);
      CRijndael cipher;
      ASSERT_EQ(cipher.MakeKey(key.data(), keySize, kBlock, !encrypt), 1);
      for (size_t count = 1; count <= kMaxBlocks; ++count) {
        // Count 1 gives offsets 1 and 10, count 2 gives 2 and 1. Their difference, 6 * count + 3,
        // is odd, so input and output are never equally aligned here; the in-place run below
        // covers equal offsets.
        const size_t length = count * kBlock, inOffset = count % 16, outOffset = (count * 7 + 3) % 16;
        const Bytes input = RandomBytes(length, random);
        Bytes expected(length);
        // The reference result comes from single-block calls with the same key object, so this
        // test shows agreement between the calls; KnownAnswers ties them to fixed values.
        for (size_t at = 0; at < length; at += kBlock) {
          if (encrypt) cipher.EncryptBlock(&input[at], &expected[at]);
          else cipher.DecryptBlock(&input[at], &expected[at]);
        }
        auto run = [&](const uint8_t* in, uint8_t* out) {
          if (encrypt) cipher.EncryptBlocks(in, out, count);
          else cipher.DecryptBlocks(in, out, count);
        };

        // The slack of 32 leaves at least 17 bytes after the data at the largest offset, 15. The
        // target starts with random bytes because a stray write of zeros into a zeroed buffer
        // would go unnoticed.
        Bytes source(length + kSlack), target = RandomBytes(length + kSlack, random);
        memcpy(&source[inOffset], input.data(), length);
        // Copied before the run, then patched with the expected blocks, so one comparison checks
        // both the result and its surroundings. For count 1 the output fills bytes 10 to 25 of 48,
        // and the rest must be unchanged.
        Bytes targetAround = target;
        run(&source[inOffset], &target[outOffset]);
        memcpy(&targetAround[outOffset], expected.data(), length);
        ASSERT_EQ(Hex(target.data(), target.size()), Hex(targetAround.data(), targetAround.size()))
            << count << " blocks apart, offsets " << inOffset << " and " << outOffset;

        Bytes inPlace = RandomBytes(length + kSlack, random);
        memcpy(&inPlace[inOffset], input.data(), length);
        Bytes inPlaceAround = inPlace;
        // Input and output are the same address, so a path must load each group of blocks before
        // storing over it. Partly overlapping buffers are not covered.
        run(&inPlace[inOffset], &inPlace[inOffset]);
        memcpy(&inPlaceAround[inOffset], expected.data(), length);
        ASSERT_EQ(Hex(inPlace.data(), inPlace.size()), Hex(inPlaceAround.data(), inPlaceAround.size()))
            << count << " blocks in place, offset " << inOffset;
      }
    }
  }
}

// Zero blocks touch nothing, also with a null buffer.
TEST_P(BulkPathTest, ZeroBlocks) {
  const Bytes key = Pattern(16, 3);
  CRijndael cipher;
  // The key is set for encryption only; the DecryptBlocks call below has a count of zero and
  // checks just that the buffer stays as it was.
  ASSERT_EQ(cipher.MakeKey(key.data(), 16, 16, false), 1);
  Bytes buffer = Pattern(16, 5);
  const Bytes before = buffer;
  cipher.EncryptBlocks(buffer.data(), buffer.data(), 0);
  cipher.DecryptBlocks(buffer.data(), buffer.data(), 0);
  cipher.EncryptBlocks(nullptr, nullptr, 0);
  EXPECT_EQ(buffer, before);
}

INSTANTIATE_TEST_SUITE_P(Paths, BulkPathTest,
                         testing::Values(BulkPath::kGeneric, BulkPath::kAesNi, BulkPath::kVaes),
                         [](const testing::TestParamInfo<BulkPath>& info) {
                           // GoogleTest puts this into the test name, so the path names must be
                           // unique and hold only letters, digits and underscores.
                           return std::string(BulkPathName(info.param));
                         });

TEST(BulkPathChoiceTest, RuleFromSettingAndProcessor) {
  struct Case { const char* setting; bool aes, vaes256; BulkPath expected; };
  // Only the setting "1" forces the generic path; "0", the empty text and "yes" count as unset,
  // and then VAES goes before AES-NI, and AES-NI before generic.
  const Case kCases[] = {
      {nullptr, true, true, BulkPath::kVaes},   {nullptr, true, false, BulkPath::kAesNi},
      {nullptr, false, false, BulkPath::kGeneric}, {"1", true, true, BulkPath::kGeneric},
      {"1", true, false, BulkPath::kGeneric},   {"0", true, true, BulkPath::kVaes},
      {"", true, false, BulkPath::kAesNi},      {"yes", true, true, BulkPath::kVaes},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "setting " << (c.setting ? c.setting : "(unset)") << " aes "
                                    << c.aes << " vaes " << c.vaes256);
    CpuFeatures cpu;
    cpu.aes = c.aes;
    cpu.vaes256 = c.vaes256;
    EXPECT_STREQ(BulkPathName(ChooseBulkPath(c.setting, cpu)), BulkPathName(c.expected));
  }
}

// CTest runs this once more with ZELVOR_GENERIC_AES=1 (tests/crypto/CMakeLists.txt).
TEST(BulkPathChoiceTest, FirstChoiceFollowsEnvironment) {
  const char* setting = std::getenv("ZELVOR_GENERIC_AES");
  const BulkPath expected = ChooseBulkPath(setting, ProcessorFeatures());
  // Holds only while earlier tests in the same process put the first choice back, as TearDown
  // does.
  EXPECT_STREQ(BulkPathName(ActiveBulkPath()), BulkPathName(expected));
  if (setting != nullptr && std::string(setting) == "1") {
    // The expected value above comes from ChooseBulkPath itself, so this states the result for "1"
    // independently of that function.
    EXPECT_EQ(ActiveBulkPath(), BulkPath::kGeneric);
  }
  std::printf("bulk path: %s\n", BulkPathName(ActiveBulkPath()));
}

TEST(BulkPathChoiceTest, SwitchForcesGenericAndBack) {
  // The first choice may already be generic, through the environment or the processor, so the test
  // compares with it and doesn't assume a hardware path.
  const BulkPath first = ActiveBulkPath();
  ForceGenericBulkPath(true);
  EXPECT_EQ(ActiveBulkPath(), BulkPath::kGeneric);
  ForceGenericBulkPath(false);
  EXPECT_EQ(ActiveBulkPath(), first);
  if (!ProcessorFeatures().aes) {
    // A refused selection must return false and leave the active path as it was. This is checked
    // only on a processor without AES instructions.
    EXPECT_FALSE(SelectBulkPath(BulkPath::kAesNi));
    EXPECT_EQ(ActiveBulkPath(), first);
  }
}

}  // namespace
