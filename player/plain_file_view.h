#pragma once
// CPlainFileView: the plain file a container holds, read at any position as the player's byte
// stream asks. A range that starts or ends inside a cipher block is read as the whole blocks
// around it, in one read of the container, into a buffer of the view's own and copied out: the
// container reader would read each partly covered block on its own, and under a player every
// read of the container is a call into the media framework, which costs far more than the
// copy. Only the blocks a range covers are deciphered either way.
//
// Read may be called from any number of threads at once; the buffers are kept for reuse.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "crypto/container_reader.h"

class CPlainFileView {
 public:
  // reader: open and unlocked; the view owns it, and its key goes with the view.
  explicit CPlainFileView(std::unique_ptr<CContainerReader> reader);
  CPlainFileView(const CPlainFileView&) = delete;
  CPlainFileView& operator=(const CPlainFileView&) = delete;

  uint64_t Size() const { return m_size; }
  const char16_t* StoredName() const { return m_reader->Name(); }
  // Plain bytes [offset, offset + count) cut at the end; *done gets how many. Returns 1, or 0
  // with the reader's error.
  int Read(uint64_t offset, void* buffer, uint32_t count, uint32_t* done);

 private:
  std::unique_ptr<std::vector<uint8_t>> TakeBuffer(size_t size);
  void ReturnBuffer(std::unique_ptr<std::vector<uint8_t>> buffer);

  std::unique_ptr<CContainerReader> m_reader;
  const uint64_t m_size;
  const uint64_t m_block;
  std::mutex m_poolLock;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> m_idleBuffers;
};
