/*
 * Serves byte ranges of the plain file inside a container of either format. Opening reads the
 * first 28 bytes and chooses: format 1 is parsed here, format 2 is handed to m_strong, whose
 * presence then decides the path in CheckPassword, UnlockLike and Read. For format 1, unlocking
 * fills m_dataKey and sets m_unlocked, and Read then goes through ReadBlocks, which borrows a
 * cipher schedule from a pool guarded by m_poolLock. Close brings the object back to its empty
 * state, and both forms of Open begin with it.
 */
#include "crypto/container_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "crypto/file_source.h"
#include "crypto/password_keys.h"
#include "crypto/rekey_undo.h"
#include "platform/errors.h"
#include "platform/path.h"

using namespace platform;

namespace {

int Fail(uint32_t code) {
  SetLastErrorCode(code);
  return 0;
}

// The plain file's bytes [first, end) lie in the blocks [RoundDown(first), RoundUp(end)).
uint64_t RoundDown(uint64_t value, uint32_t block) { return value / block * block; }
uint64_t RoundUp(uint64_t value, uint32_t block) { return (value + block - 1) / block * block; }

// The largest block size the header test lets through (16, 24 or 32); Read sizes its edge buffer
// by it.
constexpr uint32_t kMaxBlock = 32;

}  // namespace

CContainerReader::CContainerReader()
    : m_header{}, m_fileSize(0), m_plainSize(0), m_name{}, m_check{}, m_dataKey{}, m_unlocked(false) {}

CContainerReader::~CContainerReader() { Close(); }

// Never for writing: a container whose password change was interrupted is refused (see
// rekey_undo.h), as it may hold half of each password's bytes.
int CContainerReader::Open(const char16_t* path) {
  Close();
  if (uint32_t obstacle = RekeyUndoObstacle(path)) return Fail(obstacle);
  auto file = std::make_unique<CFileSource>();
  if (!file->Open(path)) return 0;
  return Open(std::move(file));
}

int CContainerReader::Open(std::unique_ptr<IContainerSource> source) {
  Close();
  if (!source) return Fail(kErrorInvalidHandle);
  m_source = std::move(source);
  uint8_t header[kHeaderSize];
  if (!m_source->GetSize(&m_fileSize) || !ReadExactly(0, header, kHeaderSize)) {
    // Close destroys the source, which may change the last-error code, so the code is saved first
    // and set again afterwards.
    uint32_t error = LastErrorCode();
    Close();
    return Fail(error);
  }
  if (IsContainerV2(header, kHeaderSize)) return OpenStrong();
  if (!ParseContainerHeader(header, m_fileSize, &m_header) || !ReadTrailer()) {
    uint32_t error = LastErrorCode();
    Close();
    return Fail(error);
  }
  m_plainSize = m_header.PlainSize(m_fileSize);
  return 1;
}

int CContainerReader::OpenStrong() {
  auto strong = std::make_unique<CContainerV2Reader>();
  if (!strong->Open(m_source.get(), m_fileSize)) {
    uint32_t error = LastErrorCode();
    Close();
    return Fail(error);
  }
  m_strong = std::move(strong);
  m_plainSize = m_strong->Header().plainSize;
  m_header.blockSize = 16;
  m_header.keySize = 32;
  m_header.flags = kHasName | kHasCheck;
  memcpy(m_header.encryptedKey, m_strong->Header().bytes + 68, sizeof m_header.encryptedKey);
  return 1;
}

// The name, known once the password is: UTF-8 as stored, shown as UTF-16.
void CContainerReader::TakeStrongName() {
  m_storedName = m_strong->Name();
  CopyName(platform::Utf8ToUtf16(m_storedName).c_str(), m_name);
}

// As CEncryptFile reads it: any failure to read the trailer makes the container untrusted.
int CContainerReader::ReadTrailer() {
  if ((m_header.flags & kHasCheck) && !ReadExactly(m_fileSize - kCheckSize, m_check, kCheckSize))
    return Fail(kErrorInvalidData);
  std::string stored(m_header.nameLength, '\0');
  // The name lies just before the check value, or at the very end without one. With a 10-byte name
  // and a check value, overhead is 28 + 10 + 16 = 54, so the name starts 26 bytes from the end and
  // stops 16 bytes from it.
  if (m_header.nameLength && !ReadExactly(m_fileSize - m_header.NameFromEnd(), &stored[0], m_header.nameLength))
    return Fail(kErrorInvalidData);
  m_storedName = stored;
  NameFromAnsi(m_storedName, m_name);
  return 1;
}

int CContainerReader::ReadExactly(uint64_t offset, void* buffer, uint32_t count) {
  return ReadExactlyAt(*m_source, offset, buffer, count);
}

int CContainerReader::CheckPassword(const char16_t* password) {
  if (!m_source) return Fail(kErrorInvalidHandle);
  if (m_strong) {
    if (!m_strong->CheckPassword(password)) return 0;
    TakeStrongName();
    m_unlocked = true;
    return 1;
  }
  uint8_t kek[16], check[16];
  DerivePasswordKeys(password, kek, check);
  // The flag is tested first because m_check is filled only for a container that has a check
  // value.
  bool matches = (m_header.flags & kHasCheck) && memcmp(check, m_check, kCheckSize) == 0;
  int result = 1;
  if (!matches) {
    result = Fail(kErrorInvalidPassword);
  } else if (m_header.keySize != 16) {
    result = Fail(kErrorNotSupported);
  } else if (!m_unlocked) {
    CRijndael keyCipher;
    keyCipher.MakeKey(kek, 16, 16, true);
    // The stored key is a single 16-byte block enciphered under the password's key. It is
    // deciphered once; a later successful check leaves m_dataKey alone, as running reads may be
    // building schedules from it.
    keyCipher.DecryptBlocks(m_header.encryptedKey, m_dataKey, 1);
    m_unlocked = true;
  }
  SecureWipe(kek, sizeof kek);
  return result;
}

int CContainerReader::UnlockLike(const CContainerReader& other) {
  if (m_strong || other.m_strong) {
    if (!m_strong || !other.m_strong || !m_strong->UnlockLike(*other.m_strong)) return Fail(kErrorInvalidPassword);
    TakeStrongName();
    m_unlocked = true;
    return 1;
  }
  // An unlocked format 1 reader has passed the key size test in CheckPassword, so equal key sizes
  // also guarantee that the 16 bytes copied below are the whole data key.
  bool sameKey = m_source && other.m_unlocked && m_header.keySize == other.m_header.keySize &&
                 m_header.flags == other.m_header.flags &&
                 memcmp(m_header.encryptedKey, other.m_header.encryptedKey, sizeof m_header.encryptedKey) == 0 &&
                 memcmp(m_check, other.m_check, kCheckSize) == 0;
  if (!sameKey) return Fail(kErrorInvalidPassword);
  memcpy(m_dataKey, other.m_dataKey, sizeof m_dataKey);
  m_unlocked = true;
  return 1;
}

// Gives the caller sole use of a schedule until ReturnCipher. The lock covers only the pool, so
// building a new schedule does not hold up other reads; the pool grows to the largest number of
// reads that needed one at the same time.
std::unique_ptr<CRijndael> CContainerReader::TakeCipher() {
  {
    std::lock_guard<std::mutex> lock(m_poolLock);
    if (!m_idleCiphers.empty()) {
      std::unique_ptr<CRijndael> cipher = std::move(m_idleCiphers.back());
      m_idleCiphers.pop_back();
      return cipher;
    }
  }
  std::unique_ptr<CRijndael> cipher(new (std::nothrow) CRijndael);
  if (!cipher || cipher->MakeKey(m_dataKey, m_header.keySize, m_header.blockSize, true) != 1) {
    SetLastErrorCode(kErrorNotEnoughMemory);
    return nullptr;
  }
  return cipher;
}

void CContainerReader::ReturnCipher(std::unique_ptr<CRijndael> cipher) {
  std::lock_guard<std::mutex> lock(m_poolLock);
  m_idleCiphers.push_back(std::move(cipher));
}

// Reads count bytes of whole blocks at dataOffset within the data region and deciphers them.
int CContainerReader::ReadBlocks(uint64_t dataOffset, uint8_t* buffer, uint32_t count) {
  // count must be a multiple of the block size, and dataOffset must be on a block boundary. The
  // ciphertext is read into buffer and deciphered in place.
  if (!ReadExactly(kHeaderSize + dataOffset, buffer, count)) return 0;
  std::unique_ptr<CRijndael> cipher = TakeCipher();
  if (!cipher) return 0;
  cipher->DecryptBlocks(buffer, buffer, count / m_header.blockSize);
  ReturnCipher(std::move(cipher));
  return 1;
}

// Whole blocks inside the range are read and deciphered in the caller's buffer; a block the
// range only partly covers, at either end, goes through a small buffer of its own.
int CContainerReader::Read(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  if (!m_source) return Fail(kErrorInvalidHandle);
  if (!m_unlocked) return Fail(kErrorInvalidPassword);
  if (m_strong) return m_strong->Read(offset, buffer, count, done);
  if (offset >= m_plainSize || count == 0) return 1;
  const uint32_t block = static_cast<uint32_t>(m_header.blockSize);
  const uint64_t end = offset + std::min<uint64_t>(count, m_plainSize - offset);
  auto* out = static_cast<uint8_t*>(buffer);
  // Room for two of the largest blocks: a range with no whole block inside it can still straddle
  // one block boundary.
  uint8_t edge[2 * kMaxBlock];
  const uint64_t innerFirst = RoundUp(offset, block), innerEnd = RoundDown(end, block);
  if (innerFirst >= innerEnd) {  // no whole block inside: at most two blocks around the range
    // With 16-byte blocks, offset 10 and count 10, end is 20 and both inner bounds are 16. Blocks
    // 0 to 32 are read, and 10 bytes are copied from edge + 10.
    uint64_t first = RoundDown(offset, block);
    if (!ReadBlocks(first, edge, static_cast<uint32_t>(RoundUp(end, block) - first))) return 0;
    memcpy(out, edge + (offset - first), end - offset);
  } else {
    // With 16-byte blocks, offset 10 and count 40, end is 50 and the inner range is 16 to 48. The
    // first block gives its last 6 bytes, 32 bytes are deciphered straight into out + 6, and the
    // block at 48 gives 2 bytes to out + 38. As end never passes the plain size, the last block's
    // filler is not delivered.
    if (offset < innerFirst) {
      if (!ReadBlocks(innerFirst - block, edge, block)) return 0;
      memcpy(out, edge + block - (innerFirst - offset), innerFirst - offset);
    }
    if (!ReadBlocks(innerFirst, out + (innerFirst - offset), static_cast<uint32_t>(innerEnd - innerFirst))) return 0;
    if (innerEnd < end) {
      if (!ReadBlocks(innerEnd, edge, block)) return 0;
      memcpy(out + (innerEnd - offset), edge, end - innerEnd);
    }
  }
  *done = static_cast<uint32_t>(end - offset);
  return 1;
}

// No Read may be running: the lock guards the pool, not the source or m_dataKey. The pool must be
// emptied along with the key, or the next container would be deciphered with schedules of the old
// one.
void CContainerReader::Close() {
  m_strong.reset();  // before the source it reads through
  m_source.reset();
  {
    std::lock_guard<std::mutex> lock(m_poolLock);
    m_idleCiphers.clear();  // each schedule wipes itself
  }
  SecureWipe(m_dataKey, sizeof m_dataKey);
  SecureWipe(m_check, sizeof m_check);
  m_unlocked = false;
  m_header = ContainerHeader{};
  m_fileSize = m_plainSize = 0;
  m_storedName.clear();
  m_name[0] = 0;
}
