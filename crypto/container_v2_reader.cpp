#include "crypto/container_v2_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "crypto/container_v2_keys.h"
#include "crypto/password_keys.h"
#include "platform/errors.h"

using namespace platform;

namespace {

int Fail(uint32_t code) {
  SetLastErrorCode(code);
  return 0;
}

}  // namespace

// Up to this many stored chunks are read from the source in one call, so that a request of the
// mount or of a player (up to 1 MiB) costs one read of the source, not two per chunk.
constexpr uint64_t kChunksPerSourceRead = 16;

// The stored chunks of one source read; a chunk the range covers only in part is deciphered in
// place here, so the buffer is wiped when the worker goes.
struct CContainerV2Reader::Worker {
  CGcmCipher cipher;
  std::vector<uint8_t> stored;
  ~Worker() {
    if (!stored.empty()) SecureWipe(stored.data(), stored.size());
  }
};

CContainerV2Reader::CContainerV2Reader()
    : m_source(nullptr), m_header{}, m_fileKey{}, m_dataKey{}, m_unlocked(false), m_damagedAt(0) {}

CContainerV2Reader::~CContainerV2Reader() {
  m_idleWorkers.clear();
  SecureWipe(m_fileKey, sizeof m_fileKey);
  SecureWipe(m_dataKey, sizeof m_dataKey);
  if (!m_name.empty()) SecureWipe(&m_name[0], m_name.size());
}

int CContainerV2Reader::Open(IContainerSource* source, uint64_t fileSize) {
  m_source = source;
  uint8_t header[kV2HeaderSize];
  return ReadExactly(0, header, kV2HeaderSize) && ParseContainerV2Header(header, fileSize, &m_header);
}

int CContainerV2Reader::ReadExactly(uint64_t offset, void* buffer, uint32_t count) {
  return ReadExactlyAt(*m_source, offset, buffer, count);
}

int CContainerV2Reader::CheckPassword(const char16_t* password) {
  if (!m_source) return Fail(kErrorInvalidHandle);
  uint8_t passwordKey[kStrongKeySize], fileKey[kStrongKeySize];
  int result = PasswordKeyV2(password, m_header.Salt(), m_header.cost, passwordKey) &&
               UnwrapFileKey(m_header.bytes, passwordKey, fileKey);
  // Once unlocked, the keys that readers on other threads use are never rewritten.
  if (result) result = m_unlocked ? 1 : Unlock(fileKey);
  SecureWipe(passwordKey, sizeof passwordKey);
  SecureWipe(fileKey, sizeof fileKey);
  return result;
}

int CContainerV2Reader::UnlockLike(const CContainerV2Reader& other) {
  if (!m_source || !other.m_unlocked || memcmp(m_header.bytes, other.m_header.bytes, kV2HeaderSize) != 0)
    return Fail(kErrorInvalidPassword);
  return Unlock(other.m_fileKey);
}

// The name's tag holds only for the right file key and bytes 0..27 as written.
int CContainerV2Reader::Unlock(const uint8_t fileKey[kStrongKeySize]) {
  uint8_t nameKey[kStrongKeySize];
  std::string name(m_header.nameLength + kGcmTagSize, '\0');
  const uint8_t zeroNonce[kGcmNonceSize] = {};
  CGcmCipher nameCipher;
  int result = 0;
  if (DeriveContentKeys(fileKey, m_header.PayloadNonce(), m_dataKey, nameKey) &&
      ReadExactly(kV2HeaderSize, &name[0], static_cast<uint32_t>(name.size())) && nameCipher.SetKey(nameKey)) {
    auto* bytes = reinterpret_cast<uint8_t*>(&name[0]);
    result = nameCipher.Open(zeroNonce, m_header.bytes, kV2NameAdSize, bytes, m_header.nameLength,
                             bytes + m_header.nameLength);
    if (!result) SetLastErrorCode(kErrorDamagedContainer);
  }
  SecureWipe(nameKey, sizeof nameKey);
  if (!result) {
    SecureWipe(m_dataKey, sizeof m_dataKey);
    return 0;
  }
  name.resize(m_header.nameLength);
  m_name = name;
  memcpy(m_fileKey, fileKey, kStrongKeySize);
  m_unlocked = true;
  return 1;
}

std::unique_ptr<CContainerV2Reader::Worker> CContainerV2Reader::TakeWorker() {
  {
    std::lock_guard<std::mutex> hold(m_poolLock);
    if (!m_idleWorkers.empty()) {
      std::unique_ptr<Worker> worker = std::move(m_idleWorkers.back());
      m_idleWorkers.pop_back();
      return worker;
    }
  }
  std::unique_ptr<Worker> worker(new (std::nothrow) Worker);
  if (!worker) {
    SetLastErrorCode(kErrorNotEnoughMemory);
    return nullptr;
  }
  if (!worker->cipher.SetKey(m_dataKey)) return nullptr;
  return worker;
}

void CContainerV2Reader::ReturnWorker(std::unique_ptr<Worker> worker) {
  std::lock_guard<std::mutex> hold(m_poolLock);
  m_idleWorkers.push_back(std::move(worker));
}

// Deciphers chunk, whose stored bytes (ciphertext, then tag) are at stored, into plain; a failing
// tag leaves plain wiped.
int CContainerV2Reader::OpenChunk(Worker& worker, uint64_t chunk, const uint8_t* stored, uint8_t* plain,
                                  uint32_t length) {
  uint8_t nonce[kGcmNonceSize];
  ChunkNonce(chunk, chunk + 1 == m_header.chunks, nonce);
  if (worker.cipher.OpenInto(nonce, stored, plain, length, stored + length)) return 1;
  m_damagedAt = chunk * kV2ChunkPlain;
  return Fail(kErrorDamagedContainer);
}

uint32_t CContainerV2Reader::ChunkPlainLength(uint64_t chunk) const {
  return static_cast<uint32_t>(std::min<uint64_t>(kV2ChunkPlain, m_header.plainSize - chunk * kV2ChunkPlain));
}

// Reads the stored chunks first..first+count-1 in one read and hands out the plain bytes of
// [offset, end) they hold: a chunk the range covers whole is deciphered straight into out; one it
// covers in part is deciphered where it was read, and only the wanted bytes are copied out.
int CContainerV2Reader::ReadChunks(Worker& worker, uint64_t first, uint64_t count, uint64_t offset, uint64_t end,
                                   uint8_t* out) {
  const uint64_t last = first + count - 1;
  const uint64_t at = m_header.ChunkOffset(first);
  const uint64_t span = m_header.ChunkOffset(last) + ChunkPlainLength(last) + kGcmTagSize - at;
  if (worker.stored.size() < span) worker.stored.resize(span);
  if (!ReadExactly(at, worker.stored.data(), static_cast<uint32_t>(span))) return 0;
  for (uint64_t chunk = first; chunk <= last; ++chunk) {
    uint8_t* stored = worker.stored.data() + (chunk - first) * kV2ChunkStored;
    const uint64_t begin = chunk * kV2ChunkPlain;
    const uint32_t length = ChunkPlainLength(chunk);
    const uint64_t from = std::max(offset, begin), to = std::min(end, begin + length);
    if (from == begin && to == begin + length) {
      if (!OpenChunk(worker, chunk, stored, out + (begin - offset), length)) return 0;
    } else {
      if (!OpenChunk(worker, chunk, stored, stored, length)) return 0;
      memcpy(out + (from - offset), stored + (from - begin), to - from);
    }
  }
  return 1;
}

int CContainerV2Reader::Read(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  if (!m_source) return Fail(kErrorInvalidHandle);
  if (!m_unlocked) return Fail(kErrorInvalidPassword);
  const uint64_t plainSize = m_header.plainSize;
  if (offset >= plainSize || count == 0) return 1;
  const uint64_t end = offset + std::min<uint64_t>(count, plainSize - offset);
  std::unique_ptr<Worker> worker = TakeWorker();
  if (!worker) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  const uint64_t lastChunk = (end - 1) / kV2ChunkPlain;
  int result = 1;
  for (uint64_t chunk = offset / kV2ChunkPlain; result && chunk <= lastChunk; chunk += kChunksPerSourceRead)
    result = ReadChunks(*worker, chunk, std::min(kChunksPerSourceRead, lastChunk - chunk + 1), offset, end, out);
  ReturnWorker(std::move(worker));
  if (result) *done = static_cast<uint32_t>(end - offset);
  return result;
}
