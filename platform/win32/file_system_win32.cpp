#include <windows.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/path.h"

namespace platform {

namespace {
const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
std::u16string Narrow16(const wchar_t* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }
}  // namespace

bool PathExists(const std::u16string& path) { return GetFileAttributesW(Wide(path)) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int DeleteFileAt(const std::u16string& path) { return DeleteFileW(Wide(path)) ? 1 : 0; }
int MoveFileTo(const std::u16string& from, const std::u16string& to, bool replace) {
  if (MoveFileExW(Wide(from), Wide(to), replace ? MOVEFILE_REPLACE_EXISTING : 0)) return 1;
  // Wine fails a move onto a link to a device without saying why: the name cannot be made.
  if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CANNOT_MAKE);
  return 0;
}
int CreateFolder(const std::u16string& path) { return CreateDirectoryW(Wide(path), nullptr) ? 1 : 0; }

// NTFS and FAT record a new name in the folder's metadata themselves; nothing to flush.
int FlushFolder(const std::u16string&) { return 1; }
int RemoveFolder(const std::u16string& path) { return RemoveDirectoryW(Wide(path)) ? 1 : 0; }

int ListFolder(const std::u16string& folder, std::vector<std::u16string>* names) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(Wide(folder + u"\\*"), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  names->clear();
  do {
    std::u16string name = Narrow16(data.cFileName);
    if (name != u"." && name != u"..") names->push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return 1;
}

int GetFileSizeAt(const std::u16string& path, uint64_t* size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data)) return 0;
  *size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return 1;
}

int GetFileModifiedTime(const std::u16string& path, int64_t* seconds) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data)) return 0;
  // 100-nanosecond intervals since 1601-01-01; 11644473600 seconds lie between the two epochs.
  uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  *seconds = static_cast<int64_t>(ticks / 10000000) - INT64_C(11644473600);
  return 1;
}

int SetReadOnly(const std::u16string& path, bool readOnly) {
  DWORD attributes = GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  attributes = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
  return SetFileAttributesW(Wide(path), attributes) ? 1 : 0;
}

std::u16string FullPath(const std::u16string& path) {
  DWORD needed = GetFullPathNameW(Wide(path), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring buffer(needed, L'\0');
  DWORD written = GetFullPathNameW(Wide(path), needed, &buffer[0], nullptr);
  buffer.resize(written);
  return Narrow16(buffer.c_str());
}

// Two paths name the same file when the volume and the file index agree.
bool IsSameFile(const std::u16string& a, const std::u16string& b) {
  auto identify = [](const std::u16string& path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE file = CreateFileW(Wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = GetFileInformationByHandle(file, info);
    CloseHandle(file);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION first, second;
  if (!identify(a, &first) || !identify(b, &second)) return false;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

bool ExistingLongName(const std::u16string& path, std::u16string* name) {
  std::u16string asked = FileNamePart(path);
  // The search takes these as wildcards; a name holding them has no alias.
  if (asked.find_first_of(u"*?<>\"") != std::u16string::npos) {
    if (!PathExists(path)) return false;
    *name = asked;
    return true;
  }
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Wide(path), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  *name = Narrow16(found.cFileName);
  return true;
}

std::u16string OwnExecutablePath() {
  wchar_t buffer[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
  return n == 0 ? std::u16string() : Narrow16(buffer);
}

std::u16string TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  std::u16string folder = n ? Narrow16(buffer) : u".";
  while (folder.size() > 3 && folder.back() == u'\\') folder.pop_back();
  return folder;
}

}  // namespace platform
