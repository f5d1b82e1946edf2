// The file job's strong-container (format 2) path: a plain file into a strong container, chunk
// by chunk, and a strong container back through CContainerReader, which hands out only bytes
// whose tag held.
#include <algorithm>
#include <vector>

#include "crypto/container_v2_layout.h"
#include "crypto/password_keys.h"
#include "job/encrypt_file_process.h"
#include "platform/errors.h"
#include "platform/path.h"

using namespace platform;

namespace {

int Fail(uint32_t code) {
  SetLastErrorCode(code);
  return 0;
}

// Holds one chunk and its tag; wiped when done, as it held plain data.
class ChunkBuffer {
 public:
  ChunkBuffer() : m_bytes(kV2ChunkStored) {}
  ~ChunkBuffer() { SecureWipe(m_bytes.data(), m_bytes.size()); }
  uint8_t* data() { return m_bytes.data(); }

 private:
  std::vector<uint8_t> m_bytes;
};

}  // namespace

// Only a container with the strong magic and a sound header takes this path; any other source
// is left to the format-1 reader, which refuses or reads it as before.
int CEncryptFileProcess::OpenStrongSource() {
  if (!m_strongReader.Open(m_source.c_str()) || m_strongReader.Format() != 2) {
    m_strongReader.Close();
    return 0;
  }
  if (!m_plainFile.Open(OutputPath().c_str(), kCreateNew)) {
    uint32_t error = LastErrorCode();
    m_strongReader.Close();
    SetLastErrorCode(error);
    return -1;
  }
  ResetCounters(m_strongReader.PlainSize());
  return 1;
}

int CEncryptFileProcess::CreateStrongOutput(uint64_t plainSize) {
  if (!CostWithinLimits(m_cost)) return Fail(kErrorInvalidParameter);
  if (!m_strongOutput.Open(OutputPath().c_str(), kCreateNew)) return 0;
  m_storedName = FileNamePart(m_plainFile.m_path);
  m_strongPlainSize = plainSize;
  ResetCounters(plainSize);
  return 1;
}

int CEncryptFileProcess::SetPassword(const char16_t* password) {
  if (!IsStrong()) return m_container.SetPassword(password, 16, 16);
  return m_strongWriter.Start(password, m_cost, Utf16ToUtf8(m_storedName), m_strongPlainSize);
}

int CEncryptFileProcess::CheckPassword(const char16_t* password) {
  return IsStrong() ? m_strongReader.CheckPassword(password) : m_container.CheckPassword(password);
}

uint64_t CEncryptFileProcess::ContainerSize() const {
  if (m_encrypt) return 0;
  return m_strongReader.IsOpen() ? m_strongReader.FileSize() : m_container.m_fileSize;
}

// As DoEncrypt: no more plain bytes than the header was made for, and a source that shrank fails.
// The password hash SetPassword started runs while the chunks are sealed; the head is written in
// front of them once it is done (the output is a partial one until it is complete either way).
int CEncryptFileProcess::DoStrongEncrypt() {
  const uint64_t headSize = m_strongWriter.HeadSize();
  if (headSize == 0) return Fail(kErrorInvalidPassword);  // SetPassword failed or was not called
  if (!FileSeek(m_strongOutput.m_hFile, static_cast<int64_t>(headSize), kSeekBegin) || !SealChunks() ||
      !m_strongWriter.FinishHead())
    return 0;
  const std::string& head = m_strongWriter.Head();
  return FileSeek(m_strongOutput.m_hFile, 0, kSeekBegin) &&
         FileWriteAll(m_strongOutput.m_hFile, head.data(), static_cast<uint32_t>(head.size())) &&
         FileFlush(m_strongOutput.m_hFile);
}

int CEncryptFileProcess::SealChunks() {
  ChunkBuffer chunk;
  for (uint64_t index = 0; index < m_strongWriter.Chunks(); ++index) {
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(kV2ChunkPlain, m_total - m_done));
    uint32_t read = 0;
    if (!FileRead(m_plainFile.m_hFile, chunk.data(), length, &read)) return 0;
    if (read != length) return Fail(kErrorHandleEof);
    if (!m_strongWriter.SealChunk(chunk.data(), length, chunk.data() + length) ||
        !FileWriteAll(m_strongOutput.m_hFile, chunk.data(), length + kGcmTagSize))
      return 0;
    m_done += length;
    if (!CheckCommand()) return Fail(kErrorCancelled);
  }
  return 1;
}

// A chunk whose tag fails stops the run with kErrorDamagedContainer; the caller deletes the output.
int CEncryptFileProcess::DoStrongDecrypt() {
  if (!m_strongReader.IsUnlocked()) return Fail(kErrorInvalidPassword);
  ChunkBuffer chunk;
  while (m_done < m_total) {
    uint32_t read = 0;
    if (!m_strongReader.Read(m_done, chunk.data(), kV2ChunkPlain, &read)) return 0;
    if (read == 0) return Fail(kErrorHandleEof);
    if (!FileWriteAll(m_plainFile.m_hFile, chunk.data(), read)) return 0;
    m_done += read;
    if (!CheckCommand()) return Fail(kErrorCancelled);
  }
  return FileFlush(m_plainFile.m_hFile);
}
