/*
 * Serves reads at any offset by widening them to whole cipher blocks. Read passes an aligned range
 * straight to the container reader; otherwise it borrows a pooled buffer, reads the surrounding
 * blocks and copies out the part asked for. The lock guards the pool alone and is not held during
 * a container read, so reads can overlap.
 */
#include "player/plain_file_view.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kMaxIdleBuffers = 4;  // as many as reads usually run at once
}

// m_reader is declared before m_size and m_block, so it is already set when their initialisers use
// it; keep that order.
CPlainFileView::CPlainFileView(std::unique_ptr<CContainerReader> reader)
    : m_reader(std::move(reader)),
      m_size(m_reader->PlainSize()),
      m_block(static_cast<uint64_t>(m_reader->Header().blockSize)) {}

int CPlainFileView::Read(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  if (offset >= m_size || count == 0) return 1;
  const uint64_t end = std::min<uint64_t>(offset + count, m_size);
  const uint64_t first = offset / m_block * m_block;
  // With blocks of 16 and a size of 100, offset 20 and count 10 give end 30, first 16 and last 32.
  // Near the end, last is cut to 100, as the final block may be partial.
  const uint64_t last = std::min<uint64_t>((end + m_block - 1) / m_block * m_block, m_size);
  // An end at m_size counts as aligned even in a partial block, because last was cut to the same
  // value.
  if (first == offset && last == end) return m_reader->Read(offset, buffer, static_cast<uint32_t>(end - offset), done);

  std::unique_ptr<std::vector<uint8_t>> blocks = TakeBuffer(static_cast<size_t>(last - first));
  uint32_t got = 0;
  int ok = m_reader->Read(first, blocks->data(), static_cast<uint32_t>(last - first), &got);
  // The reader may give less than asked, so the bytes before offset are taken off what arrived. In
  // the example, 16 bytes read give min(16, 14) - 4 = 10.
  if (ok && got > offset - first) {
    *done = static_cast<uint32_t>(std::min<uint64_t>(got, end - first) - (offset - first));
    memcpy(buffer, blocks->data() + (offset - first), *done);
  }
  ReturnBuffer(std::move(blocks));
  return ok;
}

std::unique_ptr<std::vector<uint8_t>> CPlainFileView::TakeBuffer(size_t size) {
  std::unique_ptr<std::vector<uint8_t>> buffer;
  {
    std::lock_guard<std::mutex> hold(m_poolLock);
    if (!m_idleBuffers.empty()) {
      buffer = std::move(m_idleBuffers.back());
      m_idleBuffers.pop_back();
    }
  }
  if (!buffer) buffer = std::make_unique<std::vector<uint8_t>>();
  // Buffers grow but do not shrink, so one may be longer than asked and hold bytes of an earlier
  // read past the new data.
  if (buffer->size() < size) buffer->resize(size);
  return buffer;
}

void CPlainFileView::ReturnBuffer(std::unique_ptr<std::vector<uint8_t>> buffer) {
  std::lock_guard<std::mutex> hold(m_poolLock);
  // Beyond the limit the buffer is not stored and is freed when the parameter goes out of scope.
  if (m_idleBuffers.size() < kMaxIdleBuffers) m_idleBuffers.push_back(std::move(buffer));
}
