/*
 * Keeps a file handle and its path in step: both are set by a successful open and both cleared by
 * Close.
 */
#include "job/large_file.h"

using namespace platform;

CLargeFile::CLargeFile() : m_hFile(nullptr) {}

CLargeFile::~CLargeFile() { Close(); }

int CLargeFile::Open(const char16_t* path, CreationDisposition creationDisposition) {
  // Also clears m_path, so a failed open keeps no old path.
  Close();
  m_hFile = FileOpen(path, kAccessReadWrite, kShareNone, creationDisposition);
  if (!m_hFile) return 0;
  m_path = path;
  return 1;
}

int CLargeFile::OpenForReading(const char16_t* path) {
  Close();
  m_hFile = FileOpen(path, kAccessRead, kShareRead, kOpenExisting);
  if (!m_hFile) return 0;
  m_path = path;
  return 1;
}

void CLargeFile::Close() {
  if (m_hFile) FileClose(m_hFile);
  m_hFile = nullptr;
  m_path.clear();
}
