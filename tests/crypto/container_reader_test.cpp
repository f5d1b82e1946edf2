// The random-access reader against the plain bytes it must give back: ranges at every kind of
// edge, several threads at once, every block size, and the containers it must refuse.
#include "crypto/container_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "crypto/encrypt_file.h"
#include "crypto/rijndael_bulk.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "tests/crypto/memory_source.h"
#include "tests/test_support.h"

using namespace platform;
using test_support::PatternBytes;
using test_support::ReadBytes;
using test_support::WriteBytes;

namespace {

constexpr char16_t kPassword[] = u"pw";
constexpr uint32_t kChunk = 20480;

// A container as CEncryptFile writes it, in blocks of blockSize. The writer's filler count
// (block - size mod block) AND 15 is right only for 16-byte blocks, the only ones it is asked
// for; for the others the header gets the filler actually written, as a maker of such
// containers would store it.
bool Write(const std::u16string& path, const std::string& plain, int blockSize, const char16_t* name = u"a.avi") {
  DeleteFileAt(path);
  CEncryptFile container;
  if (!container.Create(path.c_str(), name, kCreateNew)) return false;
  container.SetPassword(kPassword, 16, blockSize);  // first: the filler follows the block size
  container.SetDataSize(plain.size());
  if (!container.BeginData()) return false;
  uint32_t step = kChunk - kChunk % blockSize;
  std::vector<uint8_t> buffer(step + 32);
  for (size_t done = 0; done < plain.size(); done += step) {
    uint32_t count = static_cast<uint32_t>(std::min<size_t>(step, plain.size() - done));
    memcpy(buffer.data(), plain.data() + done, count);
    if (!container.WriteData(buffer.data(), count)) return false;
  }
  if (!container.WriteTrailer()) return false;
  container.Close();
  std::string bytes = ReadBytes(path);
  bytes[10] = static_cast<char>((blockSize - plain.size() % blockSize) % blockSize);
  return WriteBytes(path, bytes);
}

struct Range {
  uint64_t offset;
  uint32_t count;
};

// Ranges that start and end inside a block, at block edges, across the filler and past the end,
// and some at random of up to maxLength bytes.
std::vector<Range> RangesFor(uint64_t size, uint32_t block, uint32_t seed, int randomCount = 100,
                             uint64_t maxLength = 70000) {
  uint64_t lastBlock = size / block * block;
  std::vector<Range> ranges = {{0, uint32_t(size)}, {0, 0},          {size, 10},        {size + 100, 5},
                               {1, block - 2},      {block, block},  {block - 1, 2},    {size ? size - 1 : 0, block},
                               {lastBlock, 100},    {3, uint32_t(size)}, {block + 5, 3 * block}, {0, 1}};
  std::mt19937 random(seed);
  for (int i = 0; i < randomCount && size > 0; ++i) {
    uint64_t offset = random() % size;
    ranges.push_back({offset, uint32_t(random() % std::min<uint64_t>(size - offset + 40, maxLength))});
  }
  return ranges;
}

// Reads each range and returns how many gave other bytes than the plain file's.
int Mismatches(CContainerReader& reader, const std::string& plain, const std::vector<Range>& ranges) {
  int wrong = 0;
  std::vector<uint8_t> buffer;
  for (const Range& range : ranges) {
    buffer.assign(range.count + 1, 0xEE);
    uint32_t done = 12345;
    std::string expected = range.offset < plain.size() ? plain.substr(range.offset, range.count) : "";
    bool ok = reader.Read(range.offset, buffer.data(), range.count, &done) == 1 && done == expected.size() &&
              memcmp(buffer.data(), expected.data(), done) == 0 && buffer[done] == 0xEE;
    if (!ok) ++wrong;
  }
  return wrong;
}

class ContainerReaderTest : public ::testing::Test {
 protected:
  std::u16string Path() { return m_folder.File(u"c.zlv"); }
  test_support::ScratchFolder m_folder;
};

// The multi-megabyte file in 16-byte blocks only: the other block sizes take the generic engine,
// which is slow under the sanitizers, and their edges are all within the small files.
TEST_F(ContainerReaderTest, EveryRangeOfEverySizeAndBlockSizeGivesThePlainBytes) {
  const size_t sizes[] = {0, 1, 15, 16, 17, 20481, 3 * 1024 * 1024 + 5};
  for (int block : {16, 24, 32}) {
    for (size_t size : sizes) {
      if (block != 16 && size > 20481) continue;
      std::string plain = PatternBytes(size, uint32_t(size + block));
      ASSERT_TRUE(Write(Path(), plain, block));
      CContainerReader reader;
      ASSERT_TRUE(reader.Open(Path().c_str())) << size;
      EXPECT_EQ(reader.PlainSize(), size);
      ASSERT_TRUE(reader.CheckPassword(kPassword));
      EXPECT_EQ(Mismatches(reader, plain, RangesFor(size, block, uint32_t(size))), 0)
          << "block " << block << ", size " << size;
    }
  }
}

// Four threads at once, on the processor's AES instructions and on the generic engine, whose
// block calls use scratch space of their own schedule.
TEST_F(ContainerReaderTest, FourThreadsReadAtOnce) {
  std::string plain = PatternBytes(512 * 1024 + 7, 4);
  ASSERT_TRUE(Write(Path(), plain, 16));
  for (bool generic : {false, true}) {
    ForceGenericBulkPath(generic);
    CContainerReader reader;
    ASSERT_TRUE(reader.Open(Path().c_str()));
    ASSERT_TRUE(reader.CheckPassword(kPassword));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
      threads.emplace_back([&, t] { wrong += Mismatches(reader, plain, RangesFor(plain.size(), 16, 100 + t, 60, 16384)); });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0) << (generic ? "generic engine" : "first choice");
  }
  ForceGenericBulkPath(false);
}

TEST_F(ContainerReaderTest, WrongPasswordIsRefusedAndReadsNothing) {
  ASSERT_TRUE(Write(Path(), PatternBytes(100, 1), 16));
  CContainerReader reader;
  ASSERT_TRUE(reader.Open(Path().c_str()));
  EXPECT_FALSE(reader.CheckPassword(u"wrong"));
  EXPECT_EQ(LastErrorCode(), kErrorInvalidPassword);
  uint8_t buffer[16];
  uint32_t done = 0;
  EXPECT_FALSE(reader.Read(0, buffer, 16, &done));
  EXPECT_EQ(LastErrorCode(), kErrorInvalidPassword);
  EXPECT_TRUE(reader.CheckPassword(kPassword));
}

// Opened and refused as CEncryptFile opens and refuses: with the same error, the same name and size.
TEST_F(ContainerReaderTest, OpensAndRefusesAsTheContainerCodeDoes) {
  std::string good = (Write(Path(), PatternBytes(40, 2), 16, u"x.avi"), ReadBytes(Path()));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"good", good},
      {"magic damaged", std::string("zlw") + good.substr(3)},
      {"block size 20", good.substr(0, 8) + char(20) + good.substr(9)},
      {"name longer than the header says", good.substr(0, 6) + char(6) + good.substr(7)},
      {"cut by one byte", good.substr(0, good.size() - 1)},
      {"header only", good.substr(0, 28)},
      {"shorter than a header", good.substr(0, 20)},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytes(Path(), c.bytes));
    CEncryptFile container;
    SetLastErrorCode(0);
    int opened = container.Open(Path().c_str());
    uint32_t error = LastErrorCode();
    container.Close();
    CContainerReader reader;
    SetLastErrorCode(0);
    EXPECT_EQ(reader.Open(Path().c_str()), opened) << c.what;
    EXPECT_EQ(LastErrorCode(), error) << c.what;
    if (opened) {
      EXPECT_EQ(std::u16string(reader.Name()), std::u16string(container.m_name)) << c.what;
      EXPECT_EQ(reader.PlainSize(), container.m_dataSize) << c.what;
    }
  }
  CContainerReader reader;
  EXPECT_FALSE(reader.Open(m_folder.File(u"missing.zlv").c_str()));
  EXPECT_EQ(LastErrorCode(), kErrorFileNotFound);
}

// Only 16 bytes of data key are stored: a container that claims more is refused as the file
// job refuses it, once its password is known.
TEST_F(ContainerReaderTest, KeySizesOtherThan16AreNotSupported) {
  std::string bytes = (Write(Path(), PatternBytes(40, 3), 16), ReadBytes(Path()));
  for (char keySize : {24, 32}) {
    bytes[9] = keySize;
    ASSERT_TRUE(WriteBytes(Path(), bytes));
    CEncryptFile container;
    ASSERT_TRUE(container.Open(Path().c_str()));
    ASSERT_TRUE(container.CheckPassword(kPassword));
    EXPECT_FALSE(container.BeginData());
    EXPECT_EQ(LastErrorCode(), kErrorNotSupported);
    container.Close();
    CContainerReader reader;
    ASSERT_TRUE(reader.Open(Path().c_str()));
    EXPECT_FALSE(reader.CheckPassword(kPassword));
    EXPECT_EQ(LastErrorCode(), kErrorNotSupported);
  }
}

// A read-only container opens, and being watched does not keep another reader out.
TEST_F(ContainerReaderTest, ReadOnlyContainerOpensForSeveralReaders) {
  std::string plain = PatternBytes(1000, 5);
  ASSERT_TRUE(Write(Path(), plain, 16));
  ASSERT_TRUE(SetReadOnly(Path(), true));
  CContainerReader first, second;
  ASSERT_TRUE(first.Open(Path().c_str()));
  ASSERT_TRUE(second.Open(Path().c_str()));
  ASSERT_TRUE(second.CheckPassword(kPassword));
  EXPECT_EQ(Mismatches(second, plain, {{0, 1000}, {999, 1}}), 0);
  SetReadOnly(Path(), false);
}

// A caller's own source: a container that shrinks under the reader fails the read as invalid
// data, and never hands out bytes it did not decipher.
TEST_F(ContainerReaderTest, CallersSourceThatShrinksFailsTheRead) {
  std::string plain = PatternBytes(5000, 6);
  ASSERT_TRUE(Write(Path(), plain, 16));
  auto owned = std::make_unique<test_support::MemorySource>(ReadBytes(Path()));
  test_support::MemorySource* source = owned.get();
  CContainerReader reader;
  ASSERT_TRUE(reader.Open(std::move(owned)));
  ASSERT_TRUE(reader.CheckPassword(kPassword));
  EXPECT_EQ(Mismatches(reader, plain, RangesFor(plain.size(), 16, 6)), 0);
  source->Cut(28 + 4000);
  std::vector<uint8_t> buffer(2000);
  uint32_t done = 0;
  EXPECT_EQ(Mismatches(reader, plain, {{0, 4000}}), 0);
  EXPECT_FALSE(reader.Read(3000, buffer.data(), 2000, &done));
  EXPECT_EQ(LastErrorCode(), kErrorInvalidData);
  EXPECT_EQ(done, 0u);
}

// A stored name in the code page of its maker, shown exactly as the container code shows it.
TEST_F(ContainerReaderTest, StoredNameFromAnotherCodePage) {
  ASSERT_TRUE(SetAnsiCodePage(936));
  std::u16string path = std::u16string(ZELVOR_FIXTURES) + u"/made_on_windows_936.zlv";
  ASSERT_TRUE(WriteBytes(Path(), ReadBytes(path))) << "fixture missing";
  CContainerReader reader;
  ASSERT_TRUE(reader.Open(Path().c_str()));
  EXPECT_EQ(std::u16string(reader.Name()), u"中文视频.avi");
  EXPECT_EQ(reader.PlainSize(), 40u);
  ASSERT_TRUE(reader.CheckPassword(u"密码123"));
  EXPECT_EQ(Mismatches(reader, PatternBytes(40, 936), {{0, 40}, {13, 20}}), 0);
  SetAnsiCodePage(0);
}

}  // namespace
