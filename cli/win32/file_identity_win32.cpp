#include <windows.h>

#include "cli/file_identity.h"

// Without opening the file (another program may hold it open without sharing): its size and its
// last write time, kept in units of 100 ns.
FileIdentity CurrentFileIdentity(const std::u16string& path) {
  FileIdentity identity;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(reinterpret_cast<const wchar_t*>(path.c_str()), GetFileExInfoStandard, &data))
    return identity;
  identity.exists = true;
  identity.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  constexpr uint64_t kTicksTo1970 = 116444736000000000ull;
  int64_t since1970 = static_cast<int64_t>(ticks - kTicksTo1970);
  identity.modifiedSeconds = since1970 / 10000000;
  identity.modifiedFraction = since1970 % 10000000 * 100;
  return identity;
}
