#pragma once
// A container source over a file, opened read-only and shared for reading, so that other
// readers of the same file (another player, a second mount) are not locked out.
#include "crypto/container_source.h"
#include "platform/file.h"

class CFileSource : public IContainerSource {
 public:
  CFileSource() = default;
  ~CFileSource() override;
  CFileSource(const CFileSource&) = delete;
  CFileSource& operator=(const CFileSource&) = delete;

  int Open(const char16_t* path);  // 0 with the system's error
  void Close();
  int ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) override;
  int GetSize(uint64_t* size) override;

 private:
  platform::FileHandle m_hFile = nullptr;
};
