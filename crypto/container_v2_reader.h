#pragma once
// CContainerV2Reader serves byte ranges of the plain file a strong container holds. Each chunk a
// range touches is read with its tag and deciphered only when the tag holds: a byte that fails
// is never handed out. CContainerReader uses it for containers with the strong magic.
//
// Threads as CContainerReader: Read from any number of threads once unlocked.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "crypto/container_source.h"
#include "crypto/container_v2_layout.h"

class CContainerV2Reader {
 public:
  CContainerV2Reader();
  ~CContainerV2Reader();
  CContainerV2Reader(const CContainerV2Reader&) = delete;
  CContainerV2Reader& operator=(const CContainerV2Reader&) = delete;

  // Reads and checks the header of the container source holds (borrowed: it must outlive this
  // reader). Returns 1, or 0 with the source's error or kErrorInvalidData. Nothing is hashed.
  int Open(IContainerSource* source, uint64_t fileSize);
  // Derives (or takes from the run's keys) the password key, unwraps the file key and deciphers
  // the name. Returns 1, or 0 with kErrorInvalidPassword (wrong password or damaged key block),
  // kErrorDamagedContainer (the name's tag failed) or the source's error.
  int CheckPassword(const char16_t* password);
  // Unlocks with the file key of other when both hold the same header (the same container).
  int UnlockLike(const CContainerV2Reader& other);
  // As CContainerReader::Read; a chunk whose tag fails gives 0 with kErrorDamagedContainer and
  // DamagedAt() its first plain offset.
  int Read(uint64_t offset, void* buffer, uint32_t count, uint32_t* done);

  bool IsUnlocked() const { return m_unlocked; }
  const ContainerV2Header& Header() const { return m_header; }
  const std::string& Name() const { return m_name; }  // UTF-8 as stored; empty until unlocked
  uint64_t DamagedAt() const { return m_damagedAt; }
  // The file key, for a password change that keeps it.
  const uint8_t* FileKey() const { return m_fileKey; }

 private:
  struct Worker;
  int Unlock(const uint8_t fileKey[kStrongKeySize]);
  int ReadExactly(uint64_t offset, void* buffer, uint32_t count);
  int ReadChunks(Worker& worker, uint64_t first, uint64_t count, uint64_t offset, uint64_t end, uint8_t* out);
  int OpenChunk(Worker& worker, uint64_t chunk, const uint8_t* stored, uint8_t* plain, uint32_t length);
  uint32_t ChunkPlainLength(uint64_t chunk) const;
  std::unique_ptr<Worker> TakeWorker();
  void ReturnWorker(std::unique_ptr<Worker> worker);

  IContainerSource* m_source;
  ContainerV2Header m_header;
  std::string m_name;
  uint8_t m_fileKey[kStrongKeySize];
  uint8_t m_dataKey[kStrongKeySize];
  bool m_unlocked;
  std::atomic<uint64_t> m_damagedAt;
  std::mutex m_poolLock;
  std::vector<std::unique_ptr<Worker>> m_idleWorkers;  // a cipher keyed with D and a read buffer each
};
