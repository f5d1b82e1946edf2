// Containers as they may arrive from outside, each with the one outcome a reader must give:
// refused as invalid data (13), opened but no password fits, or read back to given bytes. They
// are read the way the file job reads them: one container object for the whole table, as the
// job keeps one for a whole batch, and the data region in chunks of whole blocks up to the job's
// 20480-byte buffer. The random-access reader must give each the same outcome and name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/container_reader.h"
#include "crypto/encrypt_file.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/crypto/memory_source.h"
#include "tests/test_support.h"

using namespace platform;
using test_support::PatternBytes;
using test_support::ReadBytes;
using test_support::WriteBytes;

namespace {

constexpr uint32_t kJobBuffer = 20480;
constexpr char16_t kPassword[] = u"pw";

enum class Kind { kInvalidData, kNoPasswordFits, kDecrypts, kReadFails };

struct Outcome {
  Kind kind;
  std::string plain;  // kDecrypts: the bytes read back
  uint32_t error;     // kReadFails: the error code
};

Outcome Refused() { return {Kind::kInvalidData, "", 0}; }
Outcome NoPasswordFits() { return {Kind::kNoPasswordFits, "", 0}; }
Outcome DecryptsTo(const std::string& plain) { return {Kind::kDecrypts, plain, 0}; }

std::string Describe(const Outcome& outcome) {
  switch (outcome.kind) {
    case Kind::kInvalidData: return "refused as invalid data";
    case Kind::kNoPasswordFits: return "no password fits";
    case Kind::kDecrypts: return "decrypts to " + test_support::Hex(outcome.plain);
    case Kind::kReadFails: return "read fails with " + std::to_string(outcome.error);
  }
  return "?";
}

bool operator==(const Outcome& a, const Outcome& b) {
  return a.kind == b.kind && a.plain == b.plain && a.error == b.error;
}

void Put16(std::string& bytes, size_t offset, uint32_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

// Reads one container as the file job does, with the one object it is given.
class JobLikeReader {
 public:
  explicit JobLikeReader(const std::u16string& path) : m_path(path) {}

  Outcome Read(const std::string& bytes, std::u16string* name) {
    m_container.Close();
    if (!WriteBytes(m_path, bytes)) return {Kind::kReadFails, "", LastErrorCode()};
    SetLastErrorCode(0);
    if (!m_container.Open(m_path.c_str())) {
      uint32_t error = LastErrorCode();
      return error == kErrorInvalidData ? Refused() : Outcome{Kind::kReadFails, "", error};
    }
    *name = m_container.m_name;
    if (!m_container.CheckPassword(kPassword)) return NoPasswordFits();
    return ReadDataRegion();
  }

 private:
  Outcome ReadDataRegion() {
    if (!m_container.BeginData()) return {Kind::kReadFails, "", LastErrorCode()};
    uint32_t chunkLimit = kJobBuffer - kJobBuffer % m_container.m_blockSize;
    uint64_t remaining = m_container.m_dataSize + m_container.m_padCount;
    std::vector<uint8_t> buffer(kJobBuffer);
    std::string plain;
    while (remaining != 0) {
      uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(remaining, chunkLimit));
      uint32_t read = m_container.ReadData(buffer.data(), chunk);
      if (read == 0) return {Kind::kReadFails, "", LastErrorCode()};
      plain.append(reinterpret_cast<char*>(buffer.data()), read);
      remaining -= read;
    }
    plain.resize(plain.size() - m_container.m_padCount);
    return DecryptsTo(plain);
  }

  std::u16string m_path;
  CEncryptFile m_container;
};

// Reads one container with the random-access reader, all of it in one call.
Outcome RandomAccessOutcome(const std::string& bytes, std::u16string* name) {
  CContainerReader reader;
  SetLastErrorCode(0);
  if (!reader.Open(std::make_unique<test_support::MemorySource>(bytes))) {
    uint32_t error = LastErrorCode();
    return error == kErrorInvalidData ? Refused() : Outcome{Kind::kReadFails, "", error};
  }
  *name = reader.Name();
  if (!reader.CheckPassword(kPassword)) {
    uint32_t error = LastErrorCode();
    return error == kErrorInvalidPassword ? NoPasswordFits() : Outcome{Kind::kReadFails, "", error};
  }
  std::string plain(reader.PlainSize(), '\0');
  uint32_t done = 0;
  if (!reader.Read(0, &plain[0], static_cast<uint32_t>(plain.size()), &done)) return {Kind::kReadFails, "", LastErrorCode()};
  plain.resize(done);
  return DecryptsTo(plain);
}

// Valid containers under "pw" that the rows start from.
struct Originals {
  std::string plain17 = PatternBytes(17, 17);
  std::string plain40000 = PatternBytes(40000, 40000);
  std::string seventeen;  // 17 bytes named "a.avi": data region 32, 81 bytes in all
  std::string noCheck;    // the same with flags 0x05 and no check value: 65 bytes
  std::string empty;      // no plain bytes: 49 bytes
  std::string block24;    // 40000 bytes in 24-byte blocks: two of the job's chunks
  std::string block32;    // 17 bytes in one 32-byte block
};

// A container as CEncryptFile writes it, in blocks of blockSize.
std::string Written(const std::u16string& path, const std::string& plain, const std::u16string& name,
                    int blockSize = 16) {
  DeleteFileAt(path);
  CEncryptFile container;
  if (!container.Create(path.c_str(), name.c_str(), kCreateNew)) return "";
  container.SetPassword(kPassword, 16, blockSize);  // first: the filler follows the block size
  container.SetDataSize(plain.size());
  std::vector<uint8_t> buffer(plain.size() + 32);
  memcpy(buffer.data(), plain.data(), plain.size());
  if (!container.BeginData()) return "";
  for (size_t done = 0; done < plain.size(); done += kJobBuffer - kJobBuffer % blockSize) {
    uint32_t count = static_cast<uint32_t>(std::min<size_t>(kJobBuffer - kJobBuffer % blockSize, plain.size() - done));
    if (!container.WriteData(buffer.data() + done, count)) return "";
  }
  if (!container.WriteTrailer()) return "";
  container.Close();
  return ReadBytes(path);
}

Originals MakeOriginals(const std::u16string& path) {
  Originals originals;
  originals.seventeen = Written(path, originals.plain17, u"a.avi");
  originals.noCheck = originals.seventeen.substr(0, 81 - 16);
  Put16(originals.noCheck, 4, 5 + 28);
  originals.noCheck[11] = 0x05;
  originals.empty = Written(path, "", u"a.avi");
  originals.block24 = Written(path, originals.plain40000, u"a.avi", 24);
  originals.block32 = Written(path, originals.plain17, u"a.avi", 32);
  return originals;
}

struct Row {
  std::string what;
  std::string bytes;
  Outcome expected;
  const char16_t* name = nullptr;  // the stored name Open shows, where it matters
};

template <typename Change>
std::string Changed(std::string bytes, Change change) {
  change(bytes);
  return bytes;
}

std::vector<Row> LengthAndNameRows(const Originals& o) {
  const std::string& s = o.seventeen;
  return {
      {"overhead below the header's 28", Changed(s, [](std::string& b) { Put16(b, 4, 0); Put16(b, 6, 0); }), Refused()},
      {"nameLength 65535: overhead would need 17 bits",
       Changed(s, [](std::string& b) { Put16(b, 4, (65535 + 44) & 0xFFFF); Put16(b, 6, 65535); }), Refused()},
      {"overhead 65535, as large as it gets, in a small file",
       Changed(s, [](std::string& b) { Put16(b, 4, 65535); Put16(b, 6, 65535 - 44); }), Refused()},
      {"name and overhead one longer: data region not whole blocks",
       Changed(s, [](std::string& b) { Put16(b, 4, 5 + 44 + 1); Put16(b, 6, 5 + 1); }), Refused()},
      // The header says where the name starts; a name that claims a block of data leaves one byte.
      {"name and overhead one block longer: the name takes a data block",
       Changed(s, [](std::string& b) { Put16(b, 4, 5 + 44 + 16); Put16(b, 6, 5 + 16); }),
       DecryptsTo(o.plain17.substr(0, 1))},
      {"empty stored name", Changed(s, [](std::string& b) { b.erase(81 - 21, 5); Put16(b, 4, 44); Put16(b, 6, 0); }),
       DecryptsTo(o.plain17), u""},
      {"header, name and check value but no room for the name",
       s.substr(0, 28) + s.substr(81 - 16), Refused()},
      {"empty data region", o.empty, DecryptsTo("")},
      {"empty data region with padCount 1", Changed(o.empty, [](std::string& b) { b[10] = 1; }), Refused()},
      {"padCount 15 of a 16-byte data region", Changed(s, [](std::string& b) {
         b.erase(28 + 16, 16);
         b[10] = 15;
       }), DecryptsTo(o.plain17.substr(0, 1))},
      {"32-byte blocks", o.block32, DecryptsTo(o.plain17)},
      {"32-byte blocks, padCount 31", Changed(o.block32, [](std::string& b) { b[10] = 31; }),
       DecryptsTo(o.plain17.substr(0, 1))},
      {"32-byte blocks, padCount 32", Changed(o.block32, [](std::string& b) { b[10] = 32; }), Refused()},
      {"24-byte blocks over two of the job's chunks", o.block24, DecryptsTo(o.plain40000)},
      {"24-byte blocks, data region cut by 8 bytes", Changed(o.block24, [](std::string& b) { b.erase(28, 8); }),
       Refused()},
      {"24-byte blocks read as 16-byte ones", Changed(o.block24, [](std::string& b) { b[8] = 16; }), Refused()},
      {"check value damaged", Changed(s, [](std::string& b) { b.back() ^= 1; }), NoPasswordFits()},
      {"no check value", o.noCheck, NoPasswordFits()},
  };
}

// Stored names are shown as they are; the output name made from them is SafeOutputName's job.
std::vector<Row> StoredNameRows(const std::u16string& path, const Originals& o) {
  std::vector<Row> rows;
  for (const char16_t* name : {u"..\\..\\evil.avi", u"../../evil.avi", u"C:\\Windows\\evil.dll", u"CON", u"lpt1.avi",
                               u"\\\\server\\share\\x.avi", u"a\x01" u"b"}) {
    rows.push_back({"stored name " + Utf16ToUtf8(name), Written(path, o.plain17, name), DecryptsTo(o.plain17), name});
  }
  return rows;
}

class BadContainerTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SetAnsiCodePage(1252));
    m_originals = MakeOriginals(m_folder.File(u"made.zlv"));
    ASSERT_EQ(m_originals.seventeen.size(), 81u);
    ASSERT_EQ(m_originals.block24.size(), 40000u + 8 + 5 + 44);
  }
  void TearDown() override { SetAnsiCodePage(0); }

  void Expect(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
      ASSERT_FALSE(row.bytes.empty()) << row.what << ": the row could not be made";
      std::u16string name;
      Outcome outcome = m_reader.Read(row.bytes, &name);
      EXPECT_TRUE(outcome == row.expected)
          << row.what << ": expected " << Describe(row.expected) << ", got " << Describe(outcome);
      std::u16string randomAccessName;
      Outcome randomAccess = RandomAccessOutcome(row.bytes, &randomAccessName);
      EXPECT_TRUE(randomAccess == row.expected)
          << row.what << ": expected " << Describe(row.expected) << ", random access got " << Describe(randomAccess);
      if (row.name) {
        EXPECT_EQ(name, row.name) << row.what;
        EXPECT_EQ(randomAccessName, row.name) << row.what;
      }
    }
  }

  test_support::ScratchFolder m_folder;
  Originals m_originals;
  JobLikeReader m_reader{m_folder.File(u"c.zlv")};
};

TEST_F(BadContainerTableTest, LengthsNamesFillerAndCheckValue) { Expect(LengthAndNameRows(m_originals)); }

TEST_F(BadContainerTableTest, StoredNamesWithFoldersDrivesAndDevicesAreShownAsStored) {
  Expect(StoredNameRows(m_folder.File(u"made.zlv"), m_originals));
}

TEST_F(BadContainerTableTest, EveryBlockAndKeySizeButTheThreeIsInvalidData) {
  std::vector<Row> rows;
  for (int size = 0; size < 256; ++size) {
    if (size == 16 || size == 24 || size == 32) continue;
    rows.push_back({"block size " + std::to_string(size), Changed(m_originals.seventeen, [&](std::string& b) { b[8] = char(size); }),
                    Refused()});
    rows.push_back({"key size " + std::to_string(size), Changed(m_originals.seventeen, [&](std::string& b) { b[9] = char(size); }),
                    Refused()});
  }
  Expect(rows);
}

// Each flags value with a trailer that agrees with its bit 1, so that only the flags decide:
// bit 0 (stored name) is required, bits 3-7 must be clear, bit 2 is never required, and
// without a check value no password fits.
TEST_F(BadContainerTableTest, EveryFlagsValue) {
  std::vector<Row> rows;
  for (int flags = 0; flags < 256; ++flags) {
    bool hasCheck = flags & 0x02;
    std::string bytes = hasCheck ? m_originals.seventeen : m_originals.noCheck;
    bytes[11] = char(flags);
    Outcome expected = (flags & 0xF8) || !(flags & 0x01) ? Refused()
                       : hasCheck                        ? DecryptsTo(m_originals.plain17)
                                                         : NoPasswordFits();
    rows.push_back({"flags " + std::to_string(flags), bytes, expected});
  }
  Expect(rows);
}

// The job keeps one container object for a whole batch: a container without a check value must
// not be checked against the check value of the one opened before.
TEST_F(BadContainerTableTest, NoCheckValueAfterAContainerWithOne) {
  Expect({{"with check value", m_originals.seventeen, DecryptsTo(m_originals.plain17)},
          {"then one without", m_originals.noCheck, NoPasswordFits()}});
}

}  // namespace
