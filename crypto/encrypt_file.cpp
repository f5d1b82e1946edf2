#include "crypto/encrypt_file.h"

#include <cstring>
#include <vector>

#include "crypto/password_keys.h"
#include "crypto/rekey_undo.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/path.h"

using namespace platform;

namespace {

uint16_t Read16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
void Write16(uint8_t* bytes, uint32_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

int Fail(uint32_t code) {
  SetLastErrorCode(code);
  return 0;
}

// The ANSI form of text without terminator, however long.
std::string ToAnsi(const char16_t* text) {
  int needed = WideToAnsi(text, nullptr, 0);
  if (needed <= 1) return std::string();
  std::vector<char> buffer(needed);
  WideToAnsi(text, buffer.data(), needed);
  return std::string(buffer.data(), needed - 1);
}

int ReadAt(FileHandle file, int64_t offset, SeekOrigin origin, void* buffer, uint32_t count) {
  uint32_t done = 0;
  if (!FileSeek(file, offset, origin) || !FileRead(file, buffer, count, &done)) return 0;
  return done == count ? 1 : Fail(kErrorInvalidData);
}

}  // namespace

CEncryptFile::CEncryptFile()
    : m_name{}, m_keySize(16), m_blockSize(16), m_padCount(0), m_hasName(1), m_hasCheck(1), m_hFile(nullptr),
      m_kek{}, m_keyReady(0), m_check{}, m_encryptedKey{}, m_fileSize(0), m_dataSize(0), m_opened(1) {}

CEncryptFile::~CEncryptFile() {
  Close();
  m_cipher.Reset();
  SecureWipe(m_kek, sizeof m_kek);
}

int CEncryptFile::Create(const char16_t* path, const char16_t* name, CreationDisposition disposition) {
  FileHandle file = FileOpen(path, kAccessWrite, kShareNone, disposition);
  if (!file) return 0;
  Close();
  m_hFile = file;
  m_path = path;
  CopyName(name, m_name);
  m_storedName = ToAnsi(m_name);
  m_hasName = m_hasCheck = 1;
  m_opened = 0;
  m_blockSize = m_keySize = 16;
  return 1;
}

void CEncryptFile::SetDataSize(uint64_t plainSize) {
  m_padCount = static_cast<int32_t>((m_blockSize - plainSize % m_blockSize) & 15);
  m_dataSize = plainSize;
  m_fileSize = plainSize + m_padCount + m_storedName.size() + 44;
}

int CEncryptFile::SetPassword(const char16_t* password, int keySize, int blockSize) {
  DerivePasswordKeys(password, m_kek, m_check);
  m_keySize = keySize;
  m_blockSize = blockSize;
  m_keyReady = 1;
  return 1;
}

int CEncryptFile::Open(const char16_t* path) { return OpenWithAccess(path, kAccessReadWrite); }

int CEncryptFile::OpenForReading(const char16_t* path) { return OpenWithAccess(path, kAccessRead); }

// Every open for writing passes here: a password change that was interrupted is rolled back
// before anything is read. An open for reading cannot, and refuses such a container.
int CEncryptFile::OpenWithAccess(const char16_t* path, uint32_t access) {
  bool forWriting = (access & kAccessWrite) != 0;
  if (!forWriting) {
    if (uint32_t obstacle = RekeyUndoObstacle(path)) return Fail(obstacle);
  }
  FileHandle file = FileOpen(path, access, kShareRead, kOpenExisting);
  if (!file) return 0;
  Close();
  m_hFile = file;
  if (forWriting && !RollBackInterruptedRekey(file, path)) {
    uint32_t error = LastErrorCode();
    Close();
    return Fail(error);
  }
  uint8_t header[kHeaderSize];
  uint64_t size = 0;
  if (!FileGetSize(file, &size) || !ReadAt(file, 0, kSeekBegin, header, kHeaderSize)) {
    uint32_t error = LastErrorCode();
    Close();
    return Fail(error);
  }
  m_fileSize = size;
  if (!ValidateHeader(header) || !ReadTrailer(header)) {
    Close();
    return Fail(kErrorInvalidData);
  }
  m_keySize = header[9];
  m_blockSize = header[8];
  m_padCount = header[10];
  m_hasName = header[11] & kHasName;
  m_hasCheck = (header[11] & kHasCheck) ? 1 : 0;
  memcpy(m_encryptedKey, header + 12, 16);
  m_dataSize = m_fileSize - m_padCount - Read16(header + 4);
  SecureWipe(m_kek, sizeof m_kek);
  m_keyReady = 0;
  m_path = path;
  m_opened = 1;
  return 1;
}

int CEncryptFile::ValidateHeader(const uint8_t header[kHeaderSize]) {
  ContainerHeader fields;
  return ParseContainerHeader(header, m_fileSize, &fields);
}

int CEncryptFile::ReadTrailer(const uint8_t header[kHeaderSize]) {
  uint32_t overhead = Read16(header + 4), nameLength = Read16(header + 6);
  // Without a check value no password fits, also when this object opened a container with one before.
  memset(m_check, 0, sizeof m_check);
  if ((header[11] & kHasCheck) && !ReadAt(m_hFile, -16, kSeekEnd, m_check, 16)) return 0;
  std::string stored(nameLength, '\0');
  if (nameLength && !ReadAt(m_hFile, -static_cast<int64_t>(overhead - kHeaderSize), kSeekEnd, &stored[0], nameLength))
    return 0;
  m_storedName = stored;
  NameFromAnsi(m_storedName, m_name);
  return 1;
}

int CEncryptFile::CheckPassword(const char16_t* password) {
  if (!m_opened) return 0;
  uint8_t kek[16], check[16];
  DerivePasswordKeys(password, kek, check);
  int matches = memcmp(check, m_check, 16) == 0;
  if (matches && !m_keyReady) {
    memcpy(m_kek, kek, 16);
    m_keyReady = 1;
  }
  SecureWipe(kek, sizeof kek);
  return matches;
}

// Re-keys the container in place, crash-safe: the bytes about to be replaced are saved beside
// it first (see rekey_undo.h), and dropped once the new ones are on the disk. When a write fails
// the old header and check value are put back, so that the container keeps opening with the old
// password, and the write's error stays; if even that fails, the undo file stays for the next
// open for writing. A container without check value opens with no password and is not changed.
int CEncryptFile::ChangePassword(const char16_t* oldPassword, const char16_t* newPassword) {
  if (!m_hFile) return Fail(kErrorInvalidHandle);
  if (!m_hasCheck || !CheckPassword(oldPassword)) return 0;
  RekeyUndo undo;
  undo.containerSize = m_fileSize;
  if (!ReadAt(m_hFile, 0, kSeekBegin, undo.oldHeader, kHeaderSize)) return 0;
  uint8_t oldKek[16];
  memcpy(oldKek, m_kek, 16);
  memcpy(undo.oldCheck, m_check, 16);
  Rewrap(newPassword);
  memcpy(undo.newKey, m_encryptedKey, 16);
  memcpy(undo.newCheck, m_check, 16);
  // The undo file stays open while the change runs, so that others see a change in progress.
  int written = 0;
  FileHandle held = nullptr;
  bool saved = SaveRekeyUndo(m_path, undo, &held);
  if (saved && WriteHeader(m_hFile) && WriteCheckValue() && FileFlush(m_hFile)) {
    written = DropRekeyUndo(m_path, held);
    held = nullptr;
  }
  if (!written) {
    uint32_t error = LastErrorCode();
    memcpy(m_kek, oldKek, 16);
    memcpy(m_check, undo.oldCheck, 16);
    memcpy(m_encryptedKey, undo.oldHeader + 12, 16);
    // A dropped undo file is closed; it is still there only when deleting it failed.
    saved = saved && (held || PathExists(RekeyUndoPath(m_path)));
    if (saved && WriteHeader(m_hFile) && WriteCheckValue() && FileFlush(m_hFile)) {
      DropRekeyUndo(m_path, held);
      held = nullptr;
    }
    FileClose(held);
    SetLastErrorCode(error);
  }
  SecureWipe(oldKek, sizeof oldKek);
  return written;
}

// Wraps the data key under the key of newPassword, in memory only.
void CEncryptFile::Rewrap(const char16_t* newPassword) {
  uint8_t dataKey[16];
  DecryptKeyBlock(dataKey);
  DerivePasswordKeys(newPassword, m_kek, m_check);
  EncryptKeyBlock(dataKey);
  SecureWipe(dataKey, sizeof dataKey);
}

int CEncryptFile::WriteCheckValue() {
  return FileSeek(m_hFile, -16, kSeekEnd) && FileWriteAll(m_hFile, m_check, 16);
}

int CEncryptFile::BeginData() {
  // Only 16 bytes of data key are stored, so other key sizes cannot be served.
  if (!m_hFile) return Fail(kErrorInvalidHandle);
  if (m_keySize != 16) return Fail(kErrorNotSupported);
  if (!m_keyReady) return Fail(kErrorInvalidPassword);
  uint8_t dataKey[16];
  if (m_opened) {
    DecryptKeyBlock(dataKey);
  } else {
    FillRandom(dataKey, sizeof dataKey);
    EncryptKeyBlock(dataKey);
    if (!WriteHeader(m_hFile)) {
      SecureWipe(dataKey, sizeof dataKey);
      return 0;
    }
  }
  m_cipher.MakeKey(dataKey, m_keySize, m_blockSize, m_opened != 0);
  SecureWipe(dataKey, sizeof dataKey);
  return FileSeek(m_hFile, kHeaderSize, kSeekBegin);
}

int CEncryptFile::WriteHeader(FileHandle file) {
  uint8_t header[kHeaderSize];
  uint32_t nameLength = static_cast<uint32_t>(m_storedName.size());
  memcpy(header, kContainerMagic, 4);
  Write16(header + 4, nameLength + kHeaderSize + (m_hasCheck ? 16 : 0));
  Write16(header + 6, nameLength);
  header[8] = static_cast<uint8_t>(m_blockSize);
  header[9] = static_cast<uint8_t>(m_keySize);
  header[10] = static_cast<uint8_t>(m_padCount);
  header[11] = static_cast<uint8_t>(kFlag4 | ((m_hasCheck & 1) ? kHasCheck : 0) | ((m_hasName & 1) ? kHasName : 0));
  memcpy(header + 12, m_encryptedKey, 16);
  return FileSeek(file, 0, kSeekBegin) && FileWriteAll(file, header, kHeaderSize);
}

void CEncryptFile::EncryptKeyBlock(const uint8_t dataKey[16]) {
  CRijndael cipher;
  cipher.MakeKey(m_kek, 16, 16, false);
  cipher.EncryptBlocks(dataKey, m_encryptedKey, 1);
  cipher.Reset();
}

void CEncryptFile::DecryptKeyBlock(uint8_t dataKey[16]) {
  CRijndael cipher;
  cipher.MakeKey(m_kek, 16, 16, true);
  cipher.DecryptBlocks(m_encryptedKey, dataKey, 1);
  cipher.Reset();
}

uint32_t CEncryptFile::WriteData(uint8_t* buffer, uint32_t count) {
  if (count == 0) return 0;
  uint32_t block = static_cast<uint32_t>(m_blockSize);
  uint32_t whole = (count + block - 1) / block * block;
  memset(buffer + count, 0, whole - count);
  m_cipher.EncryptBlocks(buffer, buffer, whole / block);
  return FileWriteAll(m_hFile, buffer, whole) ? whole : 0;
}

// A read that ends inside a block, or finds nothing, means the container is shorter than its
// header says (it changed since Open): that is invalid data, never a partial block deciphered.
uint32_t CEncryptFile::ReadData(uint8_t* buffer, uint32_t count) {
  uint32_t block = static_cast<uint32_t>(m_blockSize);
  if (count % block != 0) return Fail(kErrorInvalidParameter);
  uint32_t done = 0;
  if (!FileRead(m_hFile, buffer, count, &done)) return 0;
  if (count > 0 && (done == 0 || done % block != 0)) return Fail(done == 0 ? kErrorHandleEof : kErrorInvalidData);
  m_cipher.DecryptBlocks(buffer, buffer, done / block);
  return done;
}

int CEncryptFile::WriteTrailer() {
  if (m_hasName && !m_storedName.empty() &&
      !FileWriteAll(m_hFile, m_storedName.data(), static_cast<uint32_t>(m_storedName.size())))
    return 0;
  return !m_hasCheck || FileWriteAll(m_hFile, m_check, 16);
}

void CEncryptFile::Close() {
  if (m_hFile) FileClose(m_hFile);
  m_hFile = nullptr;
}

const char16_t* CEncryptFile::GetFileName() const {
  size_t cut = m_path.rfind(kPathSeparator);
  return m_path.c_str() + (cut == std::u16string::npos ? 0 : cut + 1);
}
