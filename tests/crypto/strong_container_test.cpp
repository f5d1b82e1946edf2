// The strong container (format 2) through CContainerReader: what a reader must refuse, one row
// per kind of damage; the sizes around a chunk's edge and one over 4 GiB; random ranges across
// chunk edges; the run's one salt per password.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crypto/container_reader.h"
#include "crypto/container_v2_keys.h"
#include "crypto/container_v2_writer.h"
#include "platform/errors.h"
#include "tests/crypto/memory_source.h"
#include "tests/test_support.h"

using namespace platform;
using test_support::MemorySource;
using test_support::PatternBytes;

namespace {

// Characters outside ASCII make the tests depend on how the UTF-16 text is turned into bytes for
// the hash.
constexpr char16_t kPassword[] = u"pässwörd 密码";
constexpr Argon2Cost kQuickCost = {1, 64, 2};  // small, so that every test hashes quickly

// Builds a whole container in memory: the head, then each chunk's sealed bytes followed by its
// tag. Returns an empty string if a writer step fails, so a caller sees the failure as a container
// that does not open.
std::string Strong(const std::string& plain, const std::string& name = "film.mkv", Argon2Cost cost = kQuickCost) {
  CContainerV2Writer writer;
  if (!writer.Begin(kPassword, cost, name, plain.size())) return {};
  std::string bytes = writer.Head();
  for (uint64_t chunk = 0; chunk < writer.Chunks(); ++chunk) {
    // substr clips at the end, so the last piece may be short: 65537 bytes give pieces of 65536
    // and 1. SealChunk works in place, so piece holds sealed bytes when it is appended.
    std::string piece = plain.substr(chunk * kV2ChunkPlain, kV2ChunkPlain);
    uint8_t tag[kGcmTagSize];
    if (!writer.SealChunk(reinterpret_cast<uint8_t*>(&piece[0]), static_cast<uint32_t>(piece.size()), tag)) return {};
    bytes += piece;
    bytes.append(reinterpret_cast<const char*>(tag), sizeof tag);
  }
  EXPECT_EQ(writer.FileSize(), bytes.size());
  return bytes;
}

// Returns null if Open refuses the bytes. A reader that comes back is still locked, and the tests
// call CheckPassword before they read from it.
std::unique_ptr<CContainerReader> OpenBytes(const std::string& bytes) {
  auto reader = std::make_unique<CContainerReader>();
  if (!reader->Open(std::make_unique<MemorySource>(bytes))) return nullptr;
  return reader;
}

// A failed or short read gives the text "<failed>", which then shows up as a mismatch in the
// caller's comparison.
std::string ReadAll(CContainerReader& reader) {
  std::string plain(reader.PlainSize(), '\0');
  uint32_t done = 0;
  if (!reader.Read(0, &plain[0], static_cast<uint32_t>(plain.size()), &done) || done != plain.size()) return "<failed>";
  return plain;
}

TEST(StrongContainerTest, SizesAroundTheChunkEdgeComeBackWhole) {
  // Covers an empty file, a single byte, one byte either side of a chunk's edge, and 196,625
  // bytes, which is three whole chunks and one of 17 bytes.
  for (size_t size : {0, 1, 65535, 65536, 65537, 3 * 65536 + 17}) {
    const std::string plain = PatternBytes(size, static_cast<uint32_t>(size));
    const std::string bytes = Strong(plain);
    auto reader = OpenBytes(bytes);
    ASSERT_TRUE(reader) << size;
    EXPECT_EQ(2, reader->Format());
    EXPECT_EQ(size, reader->PlainSize());
    // Format and size are known before the password; the name is hidden and reads as empty until
    // CheckPassword succeeds.
    EXPECT_TRUE(reader->NameHidden());
    EXPECT_EQ(0u, reader->StoredName().size());
    ASSERT_EQ(1, reader->CheckPassword(kPassword)) << size;
    EXPECT_FALSE(reader->NameHidden());
    EXPECT_EQ("film.mkv", reader->StoredName());
    EXPECT_EQ(std::u16string(u"film.mkv"), reader->Name());
    // Comparing inside EXPECT_TRUE makes a failure print the size instead of up to 196,625 bytes
    // of content.
    EXPECT_TRUE(ReadAll(*reader) == plain) << size;
  }
}

TEST(StrongContainerTest, RandomRangesAcrossChunkEdgesEqualThePlainFile) {
  // Long enough that some reads span more chunks than the reader takes from its source at once.
  const uint64_t chunks = 37;
  const std::string plain = PatternBytes(chunks * 65536 + 1234, 9);
  auto reader = OpenBytes(Strong(plain));
  ASSERT_TRUE(reader && reader->CheckPassword(kPassword));
  // The fixed seed gives the same 400 ranges on every run, so a failing range can be repeated.
  std::mt19937_64 random(42);
  std::vector<char> buffer(chunks * 65536);
  for (int i = 0; i < 400; ++i) {
    // Reaches up to 9 bytes past the end, so that some reads begin where there is nothing left.
    uint64_t offset = random() % (plain.size() + 10);
    // Picks one byte before an edge, the edge itself or one byte after. The arithmetic is
    // unsigned: edge 0 minus 1 wraps to the largest 64-bit value, which then counts as an offset
    // past the end.
    if (i % 3 == 0) offset = (random() % (chunks + 1)) * 65536 + random() % 3 - 1;  // at an edge
    // Every fourth read may be almost as long as 37 chunks; the others stay below three. A count
    // of 0 is possible and must succeed too.
    uint32_t count = static_cast<uint32_t>(random() % (i % 4 == 1 ? buffer.size() : 3 * 65536));
    uint32_t done = 0;
    ASSERT_EQ(1, reader->Read(offset, buffer.data(), count, &done)) << offset << "+" << count;
    // A read past the end succeeds with 0 bytes, and one that runs over it is cut short: 100 bytes
    // asked for 5 before the end give 5.
    uint64_t expected = offset >= plain.size() ? 0 : std::min<uint64_t>(count, plain.size() - offset);
    ASSERT_EQ(expected, done) << offset << "+" << count;
    // When nothing was read the offset may lie far outside plain, so the pointer falls back to its
    // start.
    ASSERT_EQ(0, memcmp(buffer.data(), plain.data() + (expected ? offset : 0), done)) << offset << "+" << count;
  }
}

// Each row changes one thing; each container fails at one step with one error, and nothing
// before that step fails.
enum class Fails { kOpen, kPassword, kRead };

// The row's change edits a copy of a good container; step names the first call that must fail, and
// error is the code LastErrorCode must then give. damagedAt has no meaning for rows that fail
// before a read.
struct TamperCase {
  const char* what;
  std::function<void(std::string&)> change;
  Fails step;
  uint32_t error;
  uint64_t damagedAt = 0;  // kRead: the plain offset of the chunk that fails
};

void Flip(std::string& bytes, size_t at) { bytes[at] = static_cast<char>(bytes[at] ^ 0x01); }
// Writes the value with its lowest byte first, as the header stores its numbers: 4097 becomes 01
// 10 00 00.
void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

TEST(StrongContainerTest, TamperTable) {
  // Three chunks: two whole ones and a final one of 18,928 bytes; the name "film.mkv" (8 bytes).
  const std::string plain = PatternBytes(150000, 5);
  const std::string good = Strong(plain);
  ASSERT_FALSE(good.empty());
  // Offset of the first sealed chunk: the header, the 8 bytes of the name and the name's tag come
  // before it. Chunk n then starts at data + n * stored.
  const size_t data = kV2HeaderSize + 8 + kGcmTagSize;
  const uint32_t stored = kV2ChunkStored;
  const uint32_t kBad = kErrorInvalidData, kWrong = kErrorInvalidPassword, kDamaged = kErrorDamagedContainer;
  // Header values out of range fail in Open, while changed values within range surface only in
  // CheckPassword, as a wrong password. Memory 72 is allowed, but 15 is below 8 for each of the
  // two lanes. Among the chunk rows, a cut at a boundary fails at 65536 because that chunk was not
  // sealed as the final one, and appended bytes fail at 131072 because the final chunk no longer
  // has its sealed length.
  const std::vector<TamperCase> cases = {
      {"magic", [](std::string& b) { b[3] = 3; }, Fails::kOpen, kBad},
      {"chunk shift", [](std::string& b) { b[4] = 15; }, Fails::kOpen, kBad},
      {"password hash", [](std::string& b) { b[5] = 2; }, Fails::kOpen, kBad},
      {"reserved", [](std::string& b) { b[7] = 1; }, Fails::kOpen, kBad},
      {"name length over 4096", [](std::string& b) { Put32(b, 8, 4097); }, Fails::kOpen, kBad},
      {"name length", [](std::string& b) { Put32(b, 8, 7); }, Fails::kPassword, kWrong},
      {"payload nonce", [](std::string& b) { Flip(b, 20); }, Fails::kPassword, kWrong},
      {"passes", [](std::string& b) { Put32(b, 28, 2); }, Fails::kPassword, kWrong},
      {"memory", [](std::string& b) { Put32(b, 32, 72); }, Fails::kPassword, kWrong},
      {"lanes", [](std::string& b) { Put32(b, 36, 1); }, Fails::kPassword, kWrong},
      {"salt", [](std::string& b) { Flip(b, 45); }, Fails::kPassword, kWrong},
      {"wrap nonce", [](std::string& b) { Flip(b, 60); }, Fails::kPassword, kWrong},
      {"wrapped key", [](std::string& b) { Flip(b, 80); }, Fails::kPassword, kWrong},
      {"wrap tag", [](std::string& b) { Flip(b, 110); }, Fails::kPassword, kWrong},
      {"name byte", [](std::string& b) { Flip(b, 118); }, Fails::kPassword, kDamaged},
      {"name tag", [&](std::string& b) { Flip(b, data - 1); }, Fails::kPassword, kDamaged},
      {"chunk byte", [&](std::string& b) { Flip(b, data + stored + 100); }, Fails::kRead, kDamaged, 65536},
      {"chunk tag", [&](std::string& b) { Flip(b, data + stored - 1); }, Fails::kRead, kDamaged, 0},
      {"two chunks swapped",
       [&](std::string& b) {
         // The copy is needed because the first replace overwrites chunk 0. Both chunks are whole
         // and equally long, so the second offset stays valid. Chunk 0 is the first to fail, since
         // it now holds bytes sealed for position 1.
         std::string first = b.substr(data, stored);
         b.replace(data, stored, b.substr(data + stored, stored));
         b.replace(data + stored, stored, first);
       },
       Fails::kRead, kDamaged, 0},
      {"a chunk repeated", [&](std::string& b) { b.insert(data + stored, b.substr(data, stored)); }, Fails::kRead,
       kDamaged, 65536},
      {"cut at a chunk boundary", [&](std::string& b) { b.resize(data + 2 * stored); }, Fails::kRead, kDamaged, 65536},
      {"cut inside a chunk", [&](std::string& b) { b.resize(b.size() - 100); }, Fails::kRead, kDamaged, 131072},
      {"cut to a bare tag after a chunk", [&](std::string& b) { b.resize(data + stored + kGcmTagSize); }, Fails::kOpen,
       kBad},
      {"cut into the head", [&](std::string& b) { b.resize(data + 15); }, Fails::kOpen, kBad},
      {"a byte appended", [](std::string& b) { b += 'x'; }, Fails::kRead, kDamaged, 131072},
      {"a whole chunk appended", [&](std::string& b) { b += b.substr(data, stored); }, Fails::kRead, kDamaged, 131072},
      {"passes 0", [](std::string& b) { Put32(b, 28, 0); }, Fails::kOpen, kBad},
      {"passes over 16", [](std::string& b) { Put32(b, 28, 17); }, Fails::kOpen, kBad},
      {"lanes 0", [](std::string& b) { Put32(b, 36, 0); }, Fails::kOpen, kBad},
      {"lanes over 16", [](std::string& b) { Put32(b, 36, 17); }, Fails::kOpen, kBad},
      {"memory under 8 per lane", [](std::string& b) { Put32(b, 32, 15); }, Fails::kOpen, kBad},
      {"memory over 1 GiB", [](std::string& b) { Put32(b, 32, 1048577); }, Fails::kOpen, kBad},
      {"memory 4 GiB", [](std::string& b) { Put32(b, 32, 0xFFFFFFFF); }, Fails::kOpen, kBad},
  };
  for (const TamperCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row works on its own copy, so damage does not add up from row to row.
    std::string bytes = good;
    c.change(bytes);
    auto reader = std::make_unique<CContainerReader>();
    int opened = reader->Open(std::make_unique<MemorySource>(bytes));
    if (c.step == Fails::kOpen) {
      EXPECT_EQ(0, opened);
      EXPECT_EQ(c.error, LastErrorCode());
      continue;
    }
    // The steps before the expected one must succeed; otherwise the row would be failing for
    // another reason than the one it names.
    ASSERT_EQ(1, opened);
    int unlocked = reader->CheckPassword(kPassword);
    if (c.step == Fails::kPassword) {
      EXPECT_EQ(0, unlocked);
      EXPECT_EQ(c.error, LastErrorCode());
      // The name stays hidden after any failure here, also in the rows where the password is right
      // and the name itself is damaged.
      EXPECT_TRUE(reader->NameHidden());
      continue;
    }
    ASSERT_EQ(1, unlocked);
    // PlainSize follows from the damaged container's length, so the buffer differs from 150,000
    // bytes in rows that cut or append.
    std::string out(reader->PlainSize(), '\0');
    // Starts at 1 so that the check for 0 below proves the failed Read wrote it.
    uint32_t done = 1;
    EXPECT_EQ(0, reader->Read(0, &out[0], static_cast<uint32_t>(out.size()), &done));
    EXPECT_EQ(c.error, LastErrorCode());
    EXPECT_EQ(0u, done);
    EXPECT_EQ(c.damagedAt, reader->DamagedAt());
    // The chunks before the damaged one still read; the damaged one never gives a byte.
    if (c.damagedAt > 0) {
      EXPECT_EQ(1, reader->Read(0, &out[0], static_cast<uint32_t>(c.damagedAt), &done));
      EXPECT_EQ(0, memcmp(out.data(), plain.data(), done));
    }
    // Asks for a single byte inside the damaged chunk. The variable must keep its 0, which shows
    // that a failed tag check hands out nothing, even for a small read.
    char one = 0;
    EXPECT_EQ(0, reader->Read(c.damagedAt + 1, &one, 1, &done));
    EXPECT_EQ(0, one);
  }
  auto reader = OpenBytes(good);
  ASSERT_TRUE(reader);
  // The last character differs from the real password's by one code point, so a comparison that
  // lost non-ASCII text would accept it.
  EXPECT_EQ(0, reader->CheckPassword(u"pässwörd 密碼"));
  EXPECT_EQ(kWrong, LastErrorCode());
  EXPECT_EQ(1, reader->CheckPassword(kPassword));
  EXPECT_EQ(0, reader->CheckPassword(u"pässwörd"));  // once unlocked, a wrong one is still wrong
}

// Every container of a run shares the salt of its password and cost (one hash); each has its
// own file key, payload nonce and wrap nonce.
TEST(StrongContainerTest, OneSaltPerRunAndPasswordFreshKeysPerContainer) {
  const std::string a = Strong("a"), b = Strong("b");
  EXPECT_EQ(a.substr(28, 28), b.substr(28, 28));   // cost and salt
  EXPECT_NE(a.substr(12, 16), b.substr(12, 16));   // N
  EXPECT_NE(a.substr(56, 12), b.substr(56, 12));   // wrap nonce
  EXPECT_NE(a.substr(68, 48), b.substr(68, 48));   // wrapped K
  // Only the memory cost differs from a and b. The comparison starts at 40, after the cost fields,
  // because those differ anyway and would hide a shared salt.
  const std::string other = Strong("c", "film.mkv", Argon2Cost{1, 128, 2});
  EXPECT_NE(a.substr(40, 16), other.substr(40, 16));
}

// A source that makes a container of 4 GiB + 100 plain bytes as it is read: plain byte o is
// the low byte of its chunk index plus o mod 7, so a read past 4 GiB that lands in the wrong
// chunk gives wrong bytes.
class SyntheticStrongSource : public IContainerSource {
 public:
  // 65,536 whole chunks and a final one of 100 bytes, which is chunk number 65536.
  static constexpr uint64_t kPlainSize = (1ull << 32) + 100;
  // Builds the head by hand from a fixed file key. The order matters: the cost goes into the
  // header before the password key is derived and the file key wrapped, and the header is copied
  // into m_head only after the wrap has been written into it. The fields not set here stay zero,
  // including the name length.
  SyntheticStrongSource() {
    CContainerV2Writer writer;  // only for a head: its chunks are made below from K
    uint8_t fileKey[kStrongKeySize], passwordKey[kStrongKeySize], nameKey[kStrongKeySize];
    for (int i = 0; i < 32; ++i) fileKey[i] = static_cast<uint8_t>(i * 3);
    uint8_t header[kV2HeaderSize] = {'z', 'l', 'v', 2, 16, 1};
    PutCost(header, kQuickCost);
    EXPECT_EQ(1, PasswordKeyV2(kPassword, header + 40, kQuickCost, passwordKey));
    EXPECT_EQ(1, WrapFileKey(header, passwordKey, fileKey));
    EXPECT_EQ(1, DeriveContentKeys(fileKey, header + 12, m_dataKey, nameKey));
    m_head.assign(reinterpret_cast<char*>(header), kV2HeaderSize);
    // The name is empty, so only its tag follows the header. This makes room for it, and the Seal
    // below fills it in.
    m_head.append(kGcmTagSize, '\0');
    CGcmCipher name;
    const uint8_t zero[kGcmNonceSize] = {};
    EXPECT_EQ(1, name.SetKey(nameKey));
    EXPECT_EQ(1, name.Seal(zero, header, kV2NameAdSize, nullptr, 0, reinterpret_cast<uint8_t*>(&m_head[kV2HeaderSize])));
    m_cipher.SetKey(m_dataKey);
  }
  // The term mod 7 also catches an offset cut to 32 bits. The chunk index 65536 has low byte 0,
  // just like chunk 0, but 2^32 mod 7 is 4: offset 2^32 + 50 gives 5, while offset 50 gives 1.
  static uint8_t PlainByte(uint64_t offset) { return static_cast<uint8_t>((offset >> 16) + offset % 7); }
  int GetSize(uint64_t* size) override {
    *size = ContainerV2FileSize(kPlainSize, 0);
    return 1;
  }
  // Clips the count at the container's end and reports success with 0 bytes beyond it, so ByteAt
  // is asked only for positions that exist.
  int ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) override {
    uint64_t size = 0;
    GetSize(&size);
    *done = offset >= size ? 0 : static_cast<uint32_t>(std::min<uint64_t>(count, size - offset));
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < *done; ++i) out[i] = ByteAt(offset + i);
    return 1;
  }

 private:
  // Keeps one sealed chunk at a time: reading in order seals each chunk once, while jumping back
  // and forth between two would seal them again each time.
  uint8_t ByteAt(uint64_t at) {
    if (at < m_head.size()) return static_cast<uint8_t>(m_head[at]);
    const uint64_t chunk = (at - m_head.size()) / kV2ChunkStored;
    if (chunk != m_sealedChunk) Seal(chunk);
    return m_sealed[(at - m_head.size()) % kV2ChunkStored];
  }
  void Seal(uint64_t chunk) {
    const uint64_t first = chunk * kV2ChunkPlain;
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(kV2ChunkPlain, kPlainSize - first));
    m_sealed.assign(length + kGcmTagSize, 0);
    for (uint32_t i = 0; i < length; ++i) m_sealed[i] = PlainByte(first + i);
    uint8_t nonce[kGcmNonceSize];
    // The flag for the final chunk is part of the nonce, so it must be true for the 100-byte chunk
    // alone.
    ChunkNonce(chunk, first + length == kPlainSize, nonce);
    // Seals in place and puts the tag right behind the data, which is the stored layout of a
    // chunk.
    m_cipher.Seal(nonce, nullptr, 0, m_sealed.data(), length, m_sealed.data() + length);
    m_sealedChunk = chunk;
  }
  std::string m_head;
  uint8_t m_dataKey[kStrongKeySize];
  CGcmCipher m_cipher;
  std::vector<uint8_t> m_sealed;
  // Matches no real chunk index, so the first byte asked for after the head makes ByteAt seal a
  // chunk.
  uint64_t m_sealedChunk = ~0ull;
};

TEST(StrongContainerTest, OffsetsPastFourGiB) {
  CContainerReader reader;
  ASSERT_EQ(1, reader.Open(std::make_unique<SyntheticStrongSource>()));
  EXPECT_EQ(SyntheticStrongSource::kPlainSize, reader.PlainSize());
  ASSERT_EQ(1, reader.CheckPassword(kPassword));
  // The second read ends exactly at 4 GiB, the third crosses it and stops after 110 bytes, and the
  // last lies wholly beyond it and gives 50.
  for (uint64_t offset : {0ull, (1ull << 32) - 70000, (1ull << 32) - 10, (1ull << 32) + 50}) {
    std::vector<uint8_t> out(70000);
    uint32_t done = 0;
    ASSERT_EQ(1, reader.Read(offset, out.data(), static_cast<uint32_t>(out.size()), &done)) << offset;
    ASSERT_EQ(std::min<uint64_t>(out.size(), SyntheticStrongSource::kPlainSize - offset), done);
    for (uint32_t i = 0; i < done; ++i)
      ASSERT_EQ(SyntheticStrongSource::PlainByte(offset + i), out[i]) << offset + i;
  }
}

}  // namespace
