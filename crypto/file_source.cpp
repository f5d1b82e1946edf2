/*
 * Serves a container's bytes from a file at offsets the caller gives; Open has to succeed before
 * reads or size queries.
 */
#include "crypto/file_source.h"

#include "platform/errors.h"

using namespace platform;

CFileSource::~CFileSource() { Close(); }

int CFileSource::Open(const char16_t* path) {
  FileHandle file = FileOpen(path, kAccessRead, kShareRead, kOpenExisting);
  if (!file) return 0;
  // The earlier file is closed only once the new one is open, so a failed Open leaves it usable.
  Close();
  m_hFile = file;
  return 1;
}

void CFileSource::Close() {
  if (m_hFile) FileClose(m_hFile);
  m_hFile = nullptr;
}

int CFileSource::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) {
  return FileReadAt(m_hFile, offset, buffer, count, done);
}

int CFileSource::GetSize(uint64_t* size) { return FileGetSize(m_hFile, size); }
