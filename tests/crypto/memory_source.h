#pragma once
// A container held in memory, as a caller's own source for CContainerReader. Cut makes it
// shorter afterwards, as a file that shrinks under its reader.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "crypto/container_source.h"

namespace test_support {

class MemorySource : public IContainerSource {
 public:
  explicit MemorySource(std::string bytes) : m_bytes(std::move(bytes)), m_size(m_bytes.size()) {}
  int ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) override {
    uint64_t size = m_size.load();
    *done = offset >= size ? 0 : static_cast<uint32_t>(std::min<uint64_t>(count, size - offset));
    if (*done) memcpy(buffer, m_bytes.data() + offset, *done);
    return 1;
  }
  int GetSize(uint64_t* size) override {
    *size = m_size.load();
    return 1;
  }
  void Cut(uint64_t size) { m_size = size; }

 private:
  std::string m_bytes;
  std::atomic<uint64_t> m_size;
};

}  // namespace test_support
