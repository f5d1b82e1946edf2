#pragma once
// CContainerReader serves any byte range of the plain file a container holds, deciphering only
// the blocks that range covers: what a player or a file system needs to seek in a container
// without writing plaintext anywhere. Containers are never changed through it.
//
//   CContainerReader reader;
//   reader.Open(path);                      // or reader.Open(std::move(mySource))
//   reader.CheckPassword(password);         // until it returns 1
//   reader.PlainSize(), reader.Name();
//   reader.Read(offset, buffer, count, &done);
//   reader.Close();                         // or the destructor
//
// Open refuses, with kErrorInvalidData, every container that CEncryptFile::Open refuses, and
// shows the same plain size and stored name. A strong container (format 2, see
// container_v2_layout.h) is told by its magic and served through the same calls; its name is
// known only once the password is, and a chunk whose tag fails is never delivered. A file is opened read-only and shared for reading.
//
// Threads: Open, CheckPassword and Close belong to one thread. Once CheckPassword has succeeded,
// Read may be called from any number of threads at once (the source is read at positions, and
// each call deciphers with a cipher schedule of its own, taken from a small pool).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "crypto/container_header.h"
#include "crypto/container_source.h"
#include "crypto/container_v2_reader.h"
#include "crypto/rijndael.h"

class CContainerReader {
 public:
  CContainerReader();
  ~CContainerReader();
  CContainerReader(const CContainerReader&) = delete;
  CContainerReader& operator=(const CContainerReader&) = delete;

  // Opens the container at path, or the one source holds (the reader then owns it), and
  // validates its header and trailer. Returns 1, or 0 with the source's error or
  // kErrorInvalidData; on failure the reader is closed.
  int Open(const char16_t* path);
  int Open(std::unique_ptr<IContainerSource> source);
  // Tests password with the container's check value and makes the data key ready. Returns 1,
  // or 0 with kErrorInvalidPassword (wrong password, or a container without check value) or
  // kErrorNotSupported (a key size other than 16: only 16 bytes of data key are stored).
  int CheckPassword(const char16_t* password);
  // Unlocks with the data key of other, an unlocked reader, when both containers store the same
  // enciphered data key and check value (the same container, copied or rewritten). Returns 1,
  // or 0 with kErrorInvalidPassword.
  int UnlockLike(const CContainerReader& other);
  // Reads plain bytes [offset, offset + count), cut at the plain size, into buffer: *done gets
  // the bytes given, 0 at or past the end. Returns 1, or 0 with the source's error,
  // kErrorInvalidData when the container is shorter than its header says (it changed since
  // Open), kErrorInvalidPassword before a successful CheckPassword, kErrorDamagedContainer
  // (format 2) when a chunk's tag fails: DamagedAt() is then that chunk's first plain offset.
  int Read(uint64_t offset, void* buffer, uint32_t count, uint32_t* done);
  // Closes the source and wipes the key material.
  void Close();

  bool IsOpen() const { return m_source != nullptr; }
  bool IsUnlocked() const { return m_unlocked; }
  uint64_t PlainSize() const { return m_plainSize; }
  uint64_t FileSize() const { return m_fileSize; }
  // Format 1's header; for format 2 the fields callers tell containers apart by: block size 16,
  // key size 32, and the first 16 bytes of the wrapped file key as the key block.
  const ContainerHeader& Header() const { return m_header; }
  int Format() const { return m_strong ? 2 : 1; }
  // Format 2: the password hash's cost; the name stays hidden until the password is given.
  Argon2Cost Cost() const { return m_strong ? m_strong->Header().cost : Argon2Cost{}; }
  bool NameHidden() const { return m_strong && !m_unlocked; }
  uint64_t DamagedAt() const { return m_strong ? m_strong->DamagedAt() : 0; }
  const CContainerV2Reader* Strong() const { return m_strong.get(); }
  const char16_t* Name() const { return m_name; }               // stored name as UTF-16, cut to 259 units
  const std::string& StoredName() const { return m_storedName; }  // its bytes as stored (format 2: UTF-8)

 private:
  int ReadTrailer();
  int ReadExactly(uint64_t offset, void* buffer, uint32_t count);
  int ReadBlocks(uint64_t dataOffset, uint8_t* buffer, uint32_t count);
  std::unique_ptr<CRijndael> TakeCipher();
  void ReturnCipher(std::unique_ptr<CRijndael> cipher);

  int OpenStrong();
  void TakeStrongName();

  std::unique_ptr<IContainerSource> m_source;
  std::unique_ptr<CContainerV2Reader> m_strong;  // format 2 only; reads through m_source
  ContainerHeader m_header;
  uint64_t m_fileSize;
  uint64_t m_plainSize;
  std::string m_storedName;
  char16_t m_name[kNameUnits];
  uint8_t m_check[kCheckSize];
  uint8_t m_dataKey[16];
  bool m_unlocked;
  std::mutex m_poolLock;
  std::vector<std::unique_ptr<CRijndael>> m_idleCiphers;  // schedules of m_dataKey not in use
};
