#include "job/encrypt_file_process.h"

#include <algorithm>
#include <new>

#include "crypto/password_keys.h"
#include "platform/errors.h"
#include "platform/path.h"

using namespace platform;

namespace {

// WriteData zeroes and enciphers the filler of the last block in place, past the data read.
constexpr int32_t kBufferSlack = 32;

int Fail(uint32_t code) {
  SetLastErrorCode(code);
  return 0;
}

}  // namespace

CEncryptFileProcess::CEncryptFileProcess(uint32_t encrypt)
    : m_done(0), m_total(0), m_running(0), m_encrypt(encrypt),
      m_buffer(new (std::nothrow) uint8_t[kTransferBufferSize + kBufferSlack]),
      m_bufferSize(kTransferBufferSize), m_lastError(0), m_ran(false) {}

CEncryptFileProcess::~CEncryptFileProcess() {
  Stop();
  if (m_buffer) SecureWipe(m_buffer, kTransferBufferSize + kBufferSlack);  // it held plain data
  delete[] m_buffer;
  CloseFiles();
}

int32_t CEncryptFileProcess::Create() {
  if (!m_buffer) return Fail(kErrorNotEnoughMemory);
  if (!OpenFiles() || !CThread::Create()) {
    uint32_t error = LastErrorCode();
    CloseFiles();
    return Fail(error);
  }
  return 1;
}

int CEncryptFileProcess::OpenFiles() {
  if (m_encrypt) {
    uint64_t size = 0;
    int opened = m_sourceReadOnly ? m_plainFile.OpenForReading(m_source.c_str())
                                  : m_plainFile.Open(m_source.c_str(), kOpenExisting);
    if (!opened || !FileGetSize(m_plainFile.m_hFile, &size)) return 0;
    std::u16string name = FileNamePart(m_plainFile.m_path);
    if (m_format == 2) return CreateStrongOutput(size);
    if (!m_container.Create(OutputPath().c_str(), name.c_str(), kCreateNew)) return 0;
    m_container.SetDataSize(size);
  } else {
    int strong = OpenStrongSource();  // 1 opened, 0 not a strong container, -1 failed
    if (strong != 0) return strong > 0;
    int opened = m_sourceReadOnly ? m_container.OpenForReading(m_source.c_str()) : m_container.Open(m_source.c_str());
    if (!opened || !m_plainFile.Open(OutputPath().c_str(), kCreateNew)) return 0;
  }
  ResetCounters(static_cast<uint64_t>(m_container.m_padCount) + m_container.m_dataSize);
  return 1;
}

void CEncryptFileProcess::ResetCounters(uint64_t total) {
  m_done = 0;
  m_total = total;
  m_lastError = 0;  // a new file starts without the failure of the one before
  m_ran = false;
}

// The error code is stored before the running flag is cleared: a reader that sees 0 there finds
// either m_done equal to m_total or a nonzero m_lastError.
// A file is run once per Create. A continue that arrives just after the run ended by itself
// reaches an idle worker, which calls Run again: that must not write the files a second time
// (a new header and data key over finished data), so it does nothing.
void CEncryptFileProcess::Run() {
  if (m_ran) return;
  m_ran = true;
  m_running = 1;
  int result = IsStrong() ? (m_encrypt ? DoStrongEncrypt() : DoStrongDecrypt()) : (m_encrypt ? DoEncrypt() : DoDecrypt());
  if (!result) m_lastError = LastErrorCode();
  m_running = 0;
}

// Reads no more than the plain bytes the header was made for, so that a source that grew since
// Create still gives a data region of the promised size; one that shrank fails.
int CEncryptFileProcess::DoEncrypt() {
  if (!m_container.BeginData()) return 0;
  uint64_t plainLeft = m_container.m_dataSize;
  while (m_done < m_total) {
    uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(plainLeft, m_bufferSize));
    uint32_t read = 0;
    if (!FileRead(m_plainFile.m_hFile, m_buffer, wanted, &read)) return 0;
    if (read != wanted) return Fail(kErrorHandleEof);
    uint32_t written = m_container.WriteData(m_buffer, read);
    if (written == 0) return 0;
    if (!CheckCommand()) return Fail(kErrorCancelled);
    m_done += written;
    plainLeft -= read;
  }
  // On the disk before it can take its final name: a power cut then leaves no short file there.
  return m_container.WriteTrailer() && FileFlush(m_container.m_hFile);
}

// Reads exactly the data region, in chunks of whole cipher blocks, and never the trailer.
int CEncryptFileProcess::DoDecrypt() {
  if (!m_container.BeginData()) return 0;
  uint32_t chunkLimit = static_cast<uint32_t>(m_bufferSize - m_bufferSize % m_container.m_blockSize);
  uint64_t remaining = m_total;
  while (remaining != 0) {
    uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(remaining, chunkLimit));
    uint32_t read = m_container.ReadData(m_buffer, chunk);
    if (read == 0) return 0;
    if (!FileWriteAll(m_plainFile.m_hFile, m_buffer, read)) return 0;
    m_done += read;
    remaining = m_total - m_done;
    if (!CheckCommand()) return Fail(kErrorCancelled);
  }
  return CutFiller() && FileFlush(m_plainFile.m_hFile);
}

int CEncryptFileProcess::CutFiller() {
  return FileSeek(m_plainFile.m_hFile, -static_cast<int64_t>(m_container.m_padCount), kSeekEnd) &&
         FileSetEnd(m_plainFile.m_hFile);
}

void CEncryptFileProcess::CloseFiles() {
  m_container.Close();
  m_strongReader.Close();
  m_strongOutput.Close();
  m_plainFile.Close();
}

std::u16string CEncryptFileProcess::GetDestination() const { return m_destination; }

std::u16string CEncryptFileProcess::OutputPath() const { return m_partial.empty() ? m_destination : m_partial; }
