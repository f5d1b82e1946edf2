// Removing a partial output that a killed run of this user left, and nothing else.
#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/win32/file_owner_win32.h"

namespace platform {

namespace {

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// The path the system resolves an open handle to (\\?\C:\...), empty when it cannot say.
std::wstring FinalPathOf(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()), 0);
  if (length >= path.size()) {
    path.resize(length);
    length = GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()), 0);
  }
  path.resize(length < path.size() ? length : 0);
  return path;
}

// Whether the open file is the one its own name in its folder names, not one a link there points
// to. Windows opens a link itself under FILE_FLAG_OPEN_REPARSE_POINT and shows it as a reparse
// point; Wine follows a Unix symbolic link even then and hides it as one, and only the final path
// of the handle, the link's target, tells it apart.
bool ResolvesToItsOwnName(HANDLE file, const std::u16string& path) {
  std::u16string full = FullPath(path);
  std::u16string folderPath = full.substr(0, full.rfind(kPathSeparator) + 1);
  HANDLE folder = CreateFileW(Wide(folderPath), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  std::wstring folderFinal = FinalPathOf(folder);
  CloseHandle(folder);
  std::wstring fileFinal = FinalPathOf(file);
  if (folderFinal.empty() || fileFinal.empty()) return false;
  std::u16string expected = JoinPath(std::u16string(folderFinal.begin(), folderFinal.end()), FileNamePart(full));
  return CompareStringOrdinal(Wide(expected), -1, fileFinal.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

// A killed run's handles close with it; a live run holds its output open and never shares delete,
// so an open that shares nothing fails with a sharing violation while it runs. The file is removed
// through the handle that was checked, which no other open can share meanwhile: nothing else can
// take the name in between.
bool RemoveAbandonedFileOfOurs(const std::u16string& path) {
  HANDLE file = CreateFileW(Wide(path), DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILE_DISPOSITION_INFO disposition = {TRUE};
  bool removed = IsSingleRegularFile(file) && IsOwnedByThisUser(file) && ResolvesToItsOwnName(file, path) &&
                 SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
  CloseHandle(file);
  return removed;
}

}  // namespace platform
