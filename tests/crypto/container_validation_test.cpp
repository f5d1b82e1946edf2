// Containers that are damaged, crafted or large: refused cleanly, or read with 64-bit positions.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "crypto/encrypt_file.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "tests/test_support.h"

using namespace platform;
using test_support::ReadBytes;
using test_support::WriteBytes;

namespace {

// A valid container of 17 plain bytes named "a.avi": data region 32, 81 bytes in all.
std::string ValidContainer(const std::u16string& path) {
  CEncryptFile container;
  // The literal has 16 characters, so the 17th byte written is its terminating zero. The 32 bytes
  // of the array are the two whole blocks that 17 bytes round up to.
  uint8_t buffer[32] = "seventeen bytes!";
  if (!container.Create(path.c_str(), u"a.avi", kCreateNew)) return "";
  container.SetDataSize(17);
  container.SetPassword(u"pw", 16, 16);
  if (!container.BeginData() || !container.WriteData(buffer, 17) || !container.WriteTrailer()) return "";
  container.Close();
  return ReadBytes(path);
}

// Stores the low byte first, as the header's 16-bit fields have it: 60044 is 0xEA8C and becomes 8C
// EA. A value above 65535 would lose its upper bits.
void Put16(std::string& bytes, size_t offset, uint32_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

// One way to spoil a valid container: apply edits a copy of its bytes in place and may change the
// length, and what names the case in a failure message.
struct Damage {
  const char* what;
  std::function<void(std::string&)> apply;
};

// Every case starts from the same 81 good bytes and spoils one property, so a refusal can be put
// down to that property. Key sizes 24 and 32 are not in the table because such containers do open;
// the next test covers them.
TEST(ContainerValidationTest, DamagedHeadersAndLengthsAreInvalidData) {
  // The offsets follow the layout: magic at 0, overhead at 4, nameLength at 6, block size at 8,
  // key size at 9, pad count at 10, flags at 11, data from 28 to 59. The 60000 case keeps overhead
  // and nameLength in step, so only the real file length contradicts them. The byte inserted at 40
  // makes the data region 33 bytes long.
  const Damage cases[] = {
      {"wrong magic", [](std::string& b) { b[0] = 'Z'; }},
      {"magic without its zero byte", [](std::string& b) { b[3] = 'x'; }},
      {"block size 8", [](std::string& b) { b[8] = 8; }},
      {"block size 20", [](std::string& b) { b[8] = 20; }},
      {"block size 64", [](std::string& b) { b[8] = 64; }},
      {"key size 8", [](std::string& b) { b[9] = 8; }},
      {"key size 0", [](std::string& b) { b[9] = 0; }},
      {"flags 0x02: no stored name", [](std::string& b) { b[11] = 0x02; }},
      {"flags 0x08", [](std::string& b) { b[11] = 0x0F; }},
      {"flags 0xFF", [](std::string& b) { b[11] = char(0xFF); }},
      {"overhead one more than nameLength says", [](std::string& b) { Put16(b, 4, 5 + 44 + 1); }},
      {"overhead without the check value's 16", [](std::string& b) { b[11] = 0x05; }},
      {"nameLength larger than the file", [](std::string& b) { Put16(b, 4, 60000 + 44); Put16(b, 6, 60000); }},
      {"pad count of a whole block", [](std::string& b) { b[10] = 16; }},
      {"pad count 255", [](std::string& b) { b[10] = char(255); }},
      {"data region not whole blocks", [](std::string& b) { b.insert(40, 1, 'x'); }},
      {"file cut by one byte", [](std::string& b) { b.pop_back(); }},
      {"shorter than header and trailer", [](std::string& b) { b.resize(40); }},
      {"only a header", [](std::string& b) { b.resize(28); }},
      {"shorter than a header", [](std::string& b) { b.resize(27); }},
      {"empty file", [](std::string& b) { b.clear(); }},
  };
  test_support::ScratchFolder folder;
  std::u16string path = folder.File(u"c.zlv");
  std::string valid = ValidContainer(path);
  // 28 header bytes, 32 of data, 5 of name and 16 of check value. The fixed offsets in the cases
  // rely on this layout.
  ASSERT_EQ(valid.size(), 81u);
  for (const auto& c : cases) {
    std::string damaged = valid;
    c.apply(damaged);
    ASSERT_TRUE(WriteBytes(path, damaged)) << c.what;
    CEncryptFile container;
    // Cleared for each case; otherwise the error left by the case before could satisfy the check
    // below.
    SetLastErrorCode(0);
    EXPECT_EQ(container.Open(path.c_str()), 0) << c.what;
    EXPECT_EQ(LastErrorCode(), kErrorInvalidData) << c.what;
    EXPECT_EQ(container.m_hFile, nullptr) << c.what;
    EXPECT_EQ(ReadBytes(path), damaged) << c.what << ": a refused container is not changed";
  }
}

// Only 16 bytes of data key are stored: larger key sizes open but never decipher.
TEST(ContainerValidationTest, LargerKeySizesOpenButRefuseToDecipher) {
  test_support::ScratchFolder folder;
  std::u16string path = folder.File(u"c.zlv");
  std::string bytes = ValidContainer(path);
  for (char keySize : {24, 32}) {
    bytes[9] = keySize;
    ASSERT_TRUE(WriteBytes(path, bytes));
    CEncryptFile container;
    ASSERT_TRUE(container.Open(path.c_str())) << int(keySize);
    EXPECT_EQ(container.m_keySize, keySize);
    // The password check does not depend on the key size, so it succeeds here and the refusal
    // comes from BeginData.
    ASSERT_TRUE(container.CheckPassword(u"pw"));
    EXPECT_EQ(container.BeginData(), 0);
    EXPECT_EQ(LastErrorCode(), kErrorNotSupported);
  }
}

// A container that shrinks after Open ends its data with a clear error, never a partial block.
TEST(ContainerValidationTest, ContainerShorterThanItsHeaderSaysStopsReading) {
  test_support::ScratchFolder folder;
  std::u16string path = folder.File(u"c.zlv");
  ValidContainer(path);
  CEncryptFile container;
  ASSERT_TRUE(container.Open(path.c_str()));
  ASSERT_TRUE(container.CheckPassword(u"pw"));
  ASSERT_TRUE(container.BeginData());
  // Cuts the file in the middle of the first data block, leaving 8 of its 16 bytes. The cut goes
  // through the container's own handle, after Open has already accepted the length.
  ASSERT_TRUE(FileSeek(container.m_hFile, 28 + 8, kSeekBegin));
  ASSERT_TRUE(FileSetEnd(container.m_hFile));
  // The cut moved the file position, and ReadData reads from wherever the handle stands, so it is
  // put back to the start of the data.
  ASSERT_TRUE(FileSeek(container.m_hFile, 28, kSeekBegin));
  uint8_t buffer[32];
  // The 8 bytes still there are not reported as a short read: the count is 0 and the error tells
  // why.
  EXPECT_EQ(container.ReadData(buffer, 32), 0u);
  EXPECT_EQ(LastErrorCode(), kErrorInvalidData);
  EXPECT_EQ(container.ReadData(buffer, 17), 0u) << "counts are whole blocks";
  EXPECT_EQ(LastErrorCode(), kErrorInvalidParameter);
}

// Above 4 GiB: the data region is sparse except for its last block, which is real.
TEST(ContainerValidationTest, ContainerAbove4GiB) {
  test_support::ScratchFolder folder;
  std::u16string path = folder.File(u"big.zlv");
  // 5 GiB does not fit in 32 bits, and the odd 3 bytes make the last block a partial one with 13
  // bytes of filler.
  const uint64_t plainSize = (uint64_t(5) << 30) + 3;
  {
    // The inner scope ends the writer's life before the file is measured and opened again.
    CEncryptFile container;
    ASSERT_TRUE(container.Create(path.c_str(), u"big.mkv", kCreateNew));
    container.SetDataSize(plainSize);
    // 13 bytes of filler, 7 of the name "big.mkv" and 44 of header and check value.
    EXPECT_EQ(container.m_fileSize, plainSize + 13 + 7 + 44);
    container.SetPassword(u"pw", 16, 16);
    ASSERT_TRUE(container.BeginData());
    // Skips to the last block, which starts exactly 5 GiB into the data region. This must follow
    // BeginData and come before WriteData, which writes at the current position.
    ASSERT_TRUE(FileSeek(container.m_hFile, int64_t(28 + plainSize + 13 - 16), kSeekBegin));
    uint8_t last[16] = {'e', 'n', 'd'};
    // Three bytes go in and 16 are reported, since the count returned includes the filler.
    ASSERT_EQ(container.WriteData(last, 3), 16u);
    ASSERT_TRUE(container.WriteTrailer());
  }
  uint64_t size = 0;
  ASSERT_TRUE(GetFileSizeAt(path, &size));
  ASSERT_EQ(size, plainSize + 13 + 7 + 44);

  CEncryptFile container;
  ASSERT_TRUE(container.Open(path.c_str()));
  EXPECT_EQ(container.m_dataSize, plainSize);
  EXPECT_EQ(std::u16string(container.m_name), u"big.mkv");
  // The check value is in the last 16 bytes of the file, so re-keying has to write beyond 4 GiB as
  // well as in the header.
  ASSERT_TRUE(container.ChangePassword(u"pw", u"new"));
  container.Close();

  CEncryptFile reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  ASSERT_TRUE(reader.CheckPassword(u"new"));
  ASSERT_TRUE(reader.BeginData());
  // The same seek as the writer made, so the block is deciphered under the same conditions as it
  // was enciphered: first after BeginData.
  ASSERT_TRUE(FileSeek(reader.m_hFile, int64_t(28 + plainSize + 13 - 16), kSeekBegin));
  uint8_t last[16];
  ASSERT_EQ(reader.ReadData(last, 16), 16u);
  EXPECT_EQ(test_support::Hex(last, 16), "656e6400000000000000000000000000");
}

// Containers made on Linux and under Windows, kept as files, open on every platform.
TEST(ContainerValidationTest, ContainersFromEitherPlatformOpen) {
  // Both the stored name and the password go through the ANSI code page, so it has to be set
  // before Open and CheckPassword.
  ASSERT_TRUE(SetAnsiCodePage(936));
  const std::string expected = test_support::PatternBytes(40, 936);
  for (const char16_t* fixture : {u"made_on_linux_936.zlv", u"made_on_windows_936.zlv"}) {
    std::u16string path = std::u16string(ZELVOR_FIXTURES) + u"/" + fixture;
    test_support::ScratchFolder folder;
    // Works on a copy, so nothing done through the container can alter the kept fixture.
    std::u16string copy = folder.File(fixture);
    ASSERT_TRUE(WriteBytes(copy, ReadBytes(path))) << "fixture missing";
    CEncryptFile container;
    ASSERT_TRUE(container.Open(copy.c_str()));
    EXPECT_EQ(std::u16string(container.m_name), u"中文视频.avi");
    EXPECT_FALSE(container.CheckPassword(u"wrong"));
    ASSERT_TRUE(container.CheckPassword(u"密码123"));
    ASSERT_TRUE(container.BeginData());
    uint8_t buffer[48];
    // 40 plain bytes take three blocks, so 48 are read and only the first 40 are compared; the
    // other 8 are filler.
    ASSERT_EQ(container.ReadData(buffer, 48), 48u);
    EXPECT_EQ(test_support::Hex(buffer, 40), test_support::Hex(expected));
  }
  SetAnsiCodePage(0);
}

// Run by hand to make the fixture of this platform:
//   crypto_tests --gtest_also_run_disabled_tests --gtest_filter='*MakeFixture*'
TEST(ContainerValidationTest, DISABLED_MakeFixture) {
  ASSERT_TRUE(SetAnsiCodePage(936));
#ifdef _WIN32
  std::u16string name = u"made_on_windows_936.zlv";
#else
  std::u16string name = u"made_on_linux_936.zlv";
#endif
  std::u16string path = std::u16string(ZELVOR_FIXTURES) + u"/" + name;
  // kCreateNew does not replace an existing file, so an earlier fixture has to go first.
  DeleteFileAt(path);
  CEncryptFile container;
  std::string plain = test_support::PatternBytes(40, 936);
  uint8_t buffer[48];
  memcpy(buffer, plain.data(), 40);
  ASSERT_TRUE(container.Create(path.c_str(), u"中文视频.avi", kCreateNew));
  container.SetDataSize(40);
  container.SetPassword(u"密码123", 16, 16);
  ASSERT_TRUE(container.BeginData());
  ASSERT_EQ(container.WriteData(buffer, 40), 48u);
  ASSERT_TRUE(container.WriteTrailer());
  SetAnsiCodePage(0);
}

}  // namespace
