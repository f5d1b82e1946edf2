#pragma once
// Stand-ins write files that a test polls. While the test reads one it is shared for reading
// only, so an open for writing then fails with a sharing violation: the stand-in waits for the
// read to end (up to 10 s) instead of losing what it had to say.
#include <windows.h>

inline HANDLE OpenPolledFile(const wchar_t* path, DWORD access, DWORD share, DWORD disposition) {
  for (int attempt = 0; attempt < 1000; ++attempt, Sleep(10)) {
    HANDLE file = CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) return file;
  }
  return INVALID_HANDLE_VALUE;
}
