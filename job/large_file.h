#pragma once
// CLargeFile: a plain file opened with read and write access and no sharing, so that nobody
// else can change it (or open it) while it is held, and a read-only file cannot be opened.
#include <string>

#include "platform/file.h"

class CLargeFile {
 public:
  CLargeFile();
  virtual ~CLargeFile();
  CLargeFile(const CLargeFile&) = delete;
  CLargeFile& operator=(const CLargeFile&) = delete;

  // Closes what was open, then opens path. 1 on success; 0 with m_hFile null and the system's
  // error left for the caller.
  int Open(const char16_t* path, platform::CreationDisposition creationDisposition);
  // Opens an existing file with read access only, sharing it for reading only: nobody else can
  // change it while it is held, but a read-only file opens too.
  int OpenForReading(const char16_t* path);
  void Close();

  std::u16string m_path;           // the path last opened; empty when closed
  platform::FileHandle m_hFile;    // null when closed
};
