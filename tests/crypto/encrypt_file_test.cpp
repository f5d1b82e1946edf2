/*
 * Checks the container format from both sides, through what CEncryptFile reports and through the
 * raw bytes it leaves on disk. WriteContainer goes through Create, size and password, BeginData,
 * WriteData and WriteTrailer; ReadContainer goes through Open, CheckPassword, BeginData and
 * ReadData, then drops the filler. Tests of damaged or unusual headers write a good container
 * first, patch its bytes and open it again. The ANSI code page is shared by the whole process and
 * decides how names and passwords become bytes, so the fixture resets it after each test.
 */
#include "crypto/encrypt_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/test_support.h"

using namespace platform;
using test_support::Hex;
using test_support::ReadBytes;
using test_support::WriteBytes;

namespace {

// A multiple of 16, so only the last buffer of a file can need filler. With another size, filler
// would land in the middle of the data.
constexpr uint32_t kChunk = 20480;

// Writes a container the way the file job does: whole buffers, the last one rounded up.
bool WriteContainer(const std::u16string& path, const std::u16string& name, const std::string& plain,
                    const char16_t* password) {
  CEncryptFile container;
  if (!container.Create(path.c_str(), name.c_str(), kCreateNew)) return false;
  container.SetDataSize(plain.size());
  container.SetPassword(password, 16, 16);
  if (!container.BeginData()) return false;
  std::vector<uint8_t> buffer(kChunk + 16);
  for (size_t offset = 0; offset < plain.size(); offset += kChunk) {
    size_t count = std::min<size_t>(kChunk, plain.size() - offset);
    memcpy(buffer.data(), plain.data() + offset, count);
    if (!container.WriteData(buffer.data(), static_cast<uint32_t>(count))) return false;
  }
  return container.WriteTrailer();
}

// Reads the data region back and cuts the filler, as decryption does. Empty optional on failure.
bool ReadContainer(const std::u16string& path, const char16_t* password, std::string* plain) {
  CEncryptFile container;
  if (!container.Open(path.c_str()) || !container.CheckPassword(password) || !container.BeginData()) return false;
  // ReadData takes whole blocks, so the filler is counted in: 17 plain bytes and 15 of filler give
  // 32. As the total and kChunk are both multiples of 16, each count below is one too.
  uint64_t total = container.m_dataSize + container.m_padCount;
  std::vector<uint8_t> buffer(kChunk);
  plain->clear();
  for (uint64_t done = 0; done < total;) {
    uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(kChunk, total - done));
    uint32_t got = container.ReadData(buffer.data(), count);
    // Without this a container that ends early would keep the loop going forever, since done would
    // no longer grow.
    if (got == 0) return false;
    plain->append(reinterpret_cast<char*>(buffer.data()), got);
    done += got;
  }
  plain->resize(container.m_dataSize);
  return true;
}

class EncryptFileTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT has ended the test early, so a code page set in one test cannot leak
  // into the next.
  void TearDown() override { SetAnsiCodePage(0); }
  std::u16string Path(const char16_t* name) { return m_folder.File(name); }
  test_support::ScratchFolder m_folder;
};

TEST_F(EncryptFileTest, RoundTripsAcrossBlockAndBufferBoundaries) {
  // One byte either side of a block and of a buffer: 20479 needs one byte of filler, 20480 fills a
  // buffer exactly, and 20481 leaves a single byte for a second buffer.
  const size_t sizes[] = {0, 1, 15, 16, 17, 31, 20479, 20480, 20481, 3 * 20480 + 5};
  for (size_t size : sizes) {
    std::u16string path = Path(u"c.zlv");
    std::string plain = test_support::PatternBytes(size, static_cast<uint32_t>(size));
    ASSERT_TRUE(WriteContainer(path, u"movie.avi", plain, u"secret")) << size;
    // The mask turns 16 into 0 for sizes that are already whole blocks: 17 gives 15, 16 gives 0.
    int pad = static_cast<int>((16 - size % 16) & 15);
    std::string stored = ReadBytes(path);
    EXPECT_EQ(stored.size(), size + pad + 9 + 44) << size;
    // Compares the 12 header bytes before the key block: magic, overhead 53, nameLength 9, block
    // size, key size, pad count and flags. The magic is built with an explicit length, as its zero
    // byte would otherwise end the string.
    EXPECT_EQ(Hex(stored.substr(0, 12)),
              Hex(std::string("zlv\0", 4) + char(9 + 44) + '\0' + char(9) + '\0' + char(16) + char(16) + char(pad) + char(7)))
        << size;
    std::string back;
    ASSERT_TRUE(ReadContainer(path, u"secret", &back)) << size;
    EXPECT_TRUE(back == plain) << size;
    // The next size uses the same path, and Create with kCreateNew needs it free.
    ASSERT_TRUE(DeleteFileAt(path));
  }
}

TEST_F(EncryptFileTest, OpenShowsNameSizesAndChecksPasswords) {
  std::u16string path = Path(u"c.zlv");
  ASSERT_TRUE(WriteContainer(path, u"clip.mp4", std::string(17, 'x'), u"right"));
  CEncryptFile container;
  ASSERT_TRUE(container.Open(path.c_str()));
  EXPECT_EQ(std::u16string(container.m_name), u"clip.mp4");
  EXPECT_EQ(container.m_dataSize, 17u);
  EXPECT_EQ(container.m_padCount, 15);
  EXPECT_EQ(container.m_fileSize, 17u + 15 + 8 + 44);
  // This is the name of the container on disk, not the stored name in m_name.
  EXPECT_EQ(std::u16string(container.GetFileName()), u"c.zlv");
  EXPECT_FALSE(container.CheckPassword(u"wrong"));
  EXPECT_EQ(container.m_keyReady, 0u);
  EXPECT_FALSE(container.BeginData()) << "a locked container deciphers nothing";
  EXPECT_TRUE(container.CheckPassword(u"right"));
  EXPECT_EQ(container.m_keyReady, 1u);
}

TEST_F(EncryptFileTest, ChangePasswordTouchesOnlyTheKeyBlockAndCheckValue) {
  std::u16string path = Path(u"c.zlv");
  std::string plain = test_support::PatternBytes(1000, 7);
  ASSERT_TRUE(WriteContainer(path, u"a.avi", plain, u"old"));
  std::string before = ReadBytes(path);

  // Identical bytes also show that re-keying keeps the data key and adds nothing random.
  CEncryptFile same;
  ASSERT_TRUE(same.Open(path.c_str()));
  ASSERT_TRUE(same.ChangePassword(u"old", u"old"));
  same.Close();
  EXPECT_EQ(Hex(ReadBytes(path)), Hex(before)) << "the same password rewrites the same bytes";

  CEncryptFile wrong;
  ASSERT_TRUE(wrong.Open(path.c_str()));
  EXPECT_FALSE(wrong.ChangePassword(u"bad", u"new"));
  wrong.Close();
  EXPECT_EQ(Hex(ReadBytes(path)), Hex(before)) << "a wrong old password writes nothing";

  CEncryptFile changer;
  ASSERT_TRUE(changer.Open(path.c_str()));
  ASSERT_TRUE(changer.ChangePassword(u"old", u"new"));
  changer.Close();
  std::string after = ReadBytes(path);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    // The key block at 12 to 27 and the check value in the last 16 bytes. Here the file has 1057
    // bytes, so the check value starts at 1041, right after the 5 bytes of name.
    bool mayChange = (i >= 12 && i < 28) || i >= after.size() - 16;
    if (!mayChange) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
  // The loop above would also pass if nothing had changed; this shows that the key block did.
  EXPECT_NE(after.substr(12, 16), before.substr(12, 16));
  std::string back;
  EXPECT_FALSE(ReadContainer(path, u"old", &back));
  ASSERT_TRUE(ReadContainer(path, u"new", &back));
  EXPECT_TRUE(back == plain);
}

// A header of flags 0x03 (no bit 2) opens; re-keying writes bit 2.
TEST_F(EncryptFileTest, ChangePasswordWritesFlagBit2) {
  std::u16string path = Path(u"c.zlv");
  ASSERT_TRUE(WriteContainer(path, u"a.avi", "abc", u"pw"));
  std::string bytes = ReadBytes(path);
  // 0x03 is the usual 0x07 without bit 2, whose value is 0x04.
  bytes[11] = 0x03;
  ASSERT_TRUE(WriteBytes(path, bytes));
  CEncryptFile container;
  ASSERT_TRUE(container.Open(path.c_str()));
  ASSERT_TRUE(container.ChangePassword(u"pw", u"pw2"));
  container.Close();
  EXPECT_EQ(ReadBytes(path)[11], 0x07);
}

// When the re-keying cannot be written, the container keeps its old password on disk.
TEST_F(EncryptFileTest, FailedChangePasswordReportsAndKeepsTheOldPassword) {
  std::u16string path = Path(u"c.zlv");
  ASSERT_TRUE(WriteContainer(path, u"a.avi", "abc", u"old"));
  std::string before = ReadBytes(path);
  CEncryptFile container;
  ASSERT_TRUE(container.Open(path.c_str()));
  // The container still has the file open for writing at this point, so the second handle has to
  // share both reading and writing.
  FileHandle readOnly = FileOpen(path.c_str(), kAccessRead, kShareReadWrite, kOpenExisting);
  ASSERT_NE(readOnly, nullptr);
  // The container's own handle is closed before it is replaced; from then on Close ends the
  // read-only one.
  FileClose(container.m_hFile);
  container.m_hFile = readOnly;  // every write through it fails
  SetLastErrorCode(0);
  EXPECT_EQ(container.ChangePassword(u"old", u"new"), 0);
  EXPECT_NE(LastErrorCode(), 0u);
  container.Close();
  EXPECT_EQ(Hex(ReadBytes(path)), Hex(before));
  std::string back;
  EXPECT_TRUE(ReadContainer(path, u"old", &back));
}

TEST_F(EncryptFileTest, ChineseNameAndPasswordUnderCodePage936) {
  ASSERT_TRUE(SetAnsiCodePage(936));
  std::u16string path = Path(u"中文.zlv");
  ASSERT_TRUE(WriteContainer(path, u"视频.avi", "plain", u"密码"));
  std::string stored = ReadBytes(path);
  // The name sits just before the 16-byte check value: two Chinese characters of two bytes each
  // and four bytes of ".avi".
  EXPECT_EQ(Hex(stored.substr(stored.size() - 16 - 8, 8)), "cad3c6b52e617669") << "GBK bytes of the name";
  CEncryptFile container;
  ASSERT_TRUE(container.Open(path.c_str()));
  EXPECT_EQ(std::u16string(container.m_name), u"视频.avi");
  EXPECT_TRUE(container.CheckPassword(u"密码"));
  // Code page 1252 has neither character, so the same password now turns into other bytes.
  ASSERT_TRUE(SetAnsiCodePage(1252));
  EXPECT_FALSE(container.CheckPassword(u"密码")) << "the password is hashed in the ANSI code page";
}

TEST_F(EncryptFileTest, NameOutsideTheCodePageIsStoredWithTheDefaultCharacter) {
  ASSERT_TRUE(SetAnsiCodePage(1252));
  std::u16string path = Path(u"c.zlv");
  ASSERT_TRUE(WriteContainer(path, u"中.avi", "x", u"pw"));
  CEncryptFile container;
  ASSERT_TRUE(container.Open(path.c_str()));
  EXPECT_EQ(std::u16string(container.m_name), u"?.avi");
}

// Names whose ANSI form exceeds 259 bytes are stored whole, and the header agrees with the trailer.
TEST_F(EncryptFileTest, LongNamesAreStoredWhole) {
  ASSERT_TRUE(SetAnsiCodePage(936));
  std::u16string name(200, u'长');  // 400 bytes in GBK
  name += u".avi";
  std::u16string path = Path(u"c.zlv");
  ASSERT_TRUE(WriteContainer(path, name, "data", u"pw"));
  std::string stored = ReadBytes(path);
  // The casts matter: 404 is 0x0194, and its low byte 0x94 would be negative as a signed char and
  // spoil the sum.
  uint32_t nameLength = uint8_t(stored[6]) | (uint8_t(stored[7]) << 8);
  EXPECT_EQ(nameLength, 404u);
  // "data" with its filler is one 16-byte block.
  EXPECT_EQ(stored.size(), 16u + 404 + 44);
  CEncryptFile container;
  ASSERT_TRUE(container.Open(path.c_str()));
  EXPECT_EQ(std::u16string(container.m_name), name);
  container.Close();
  std::string back;
  EXPECT_TRUE(ReadContainer(path, u"pw", &back));
  EXPECT_EQ(back, "data");
}

// A stored name longer than the name buffer is shown cut to 259 units; the file stays readable.
TEST_F(EncryptFileTest, OverlongStoredNameIsCutForDisplayOnly) {
  std::u16string path = Path(u"c.zlv");
  ASSERT_TRUE(WriteContainer(path, u"n", "data", u"pw"));
  std::string bytes = ReadBytes(path);
  std::string longName(1000, 'a');
  // Replaces the one-byte name in front of the check value. The length fields below must follow,
  // low byte first: 1044 is 14 04 and 1000 is E8 03.
  bytes.replace(bytes.size() - 16 - 1, 1, longName);
  bytes[4] = char((1000 + 44) & 0xFF);
  bytes[5] = char((1000 + 44) >> 8);
  bytes[6] = char(1000 & 0xFF);
  bytes[7] = char(1000 >> 8);
  ASSERT_TRUE(WriteBytes(path, bytes));
  CEncryptFile container;
  ASSERT_TRUE(container.Open(path.c_str()));
  EXPECT_EQ(std::u16string(container.m_name), std::u16string(kNameUnits - 1, u'a'));
  // Re-keying must find the check value by the stored length: the data ends at 44, the name at
  // 1044. Counting the 259 units shown instead would write into the name.
  ASSERT_TRUE(container.ChangePassword(u"pw", u"pw2"));
  container.Close();
  std::string back;
  ASSERT_TRUE(ReadContainer(path, u"pw2", &back));
  EXPECT_EQ(back, "data");
  EXPECT_EQ(ReadBytes(path).substr(6, 2), bytes.substr(6, 2)) << "nameLength is kept as stored";
}

}  // namespace
