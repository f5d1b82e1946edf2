#include <windows.h>

#include "platform/errors.h"
#include "platform/file.h"

namespace platform {

namespace {
HANDLE Native(FileHandle file) { return static_cast<HANDLE>(file); }
const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// A reparse point (a symbolic link, a junction) opened as itself, which kOpenNoLink refuses.
bool IsReparsePoint(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag = {};
  return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// What the options refuse once the file is open: the error, or 0.
DWORD RefusedByKind(HANDLE handle, uint32_t options) {
  if ((options & kOpenNoLink) && IsReparsePoint(handle)) return ERROR_CANT_ACCESS_FILE;
  if (!(options & kOpenAnyKind) && GetFileType(handle) != FILE_TYPE_DISK) return ERROR_BAD_FILE_TYPE;
  return 0;
}

}  // namespace

// kOpenPrivate needs nothing here: a new file takes the rights its folder passes on.
FileHandle FileOpen(const char16_t* path, uint32_t access, uint32_t share, CreationDisposition disposition,
                    uint32_t options) {
  DWORD desired = ((access & kAccessRead) ? GENERIC_READ : 0) | ((access & kAccessWrite) ? GENERIC_WRITE : 0);
  DWORD sharing = ((share & kShareRead) ? FILE_SHARE_READ : 0) | ((share & kShareWrite) ? FILE_SHARE_WRITE : 0);
  DWORD flags = FILE_ATTRIBUTE_NORMAL | ((options & kOpenNoLink) ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE handle = CreateFileW(Wide(path), desired, sharing, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  if (DWORD refused = RefusedByKind(handle, options)) {
    CloseHandle(handle);
    SetLastError(refused);
    return nullptr;
  }
  return handle;
}

void FileClose(FileHandle file) {
  if (file) CloseHandle(Native(file));
}

int FileRead(FileHandle file, void* buffer, uint32_t count, uint32_t* done) {
  DWORD read = 0;
  BOOL ok = ReadFile(Native(file), buffer, count, &read, nullptr);
  *done = read;
  return ok ? 1 : 0;
}

// A synchronous handle serves an OVERLAPPED read at its offset; the handle's own position
// moves too, which no caller of this function relies on.
int FileReadAt(FileHandle file, uint64_t offset, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  auto* bytes = static_cast<char*>(buffer);
  while (*done < count) {
    OVERLAPPED at = {};
    uint64_t position = offset + *done;
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD read = 0;
    if (!ReadFile(Native(file), bytes + *done, count - *done, &read, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return 0;
    }
    if (read == 0) break;
    *done += read;
  }
  return 1;
}

int FileWrite(FileHandle file, const void* buffer, uint32_t count, uint32_t* done) {
  DWORD written = 0;
  BOOL ok = WriteFile(Native(file), buffer, count, &written, nullptr);
  *done = written;
  return ok ? 1 : 0;
}

int FileSeek(FileHandle file, int64_t offset, SeekOrigin origin, uint64_t* newPosition) {
  LARGE_INTEGER distance, position;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(Native(file), distance, &position, origin)) return 0;
  if (newPosition) *newPosition = static_cast<uint64_t>(position.QuadPart);
  return 1;
}

int FileGetSize(FileHandle file, uint64_t* size) {
  LARGE_INTEGER value;
  if (!GetFileSizeEx(Native(file), &value)) return 0;
  *size = static_cast<uint64_t>(value.QuadPart);
  return 1;
}

int FileSetEnd(FileHandle file) { return SetEndOfFile(Native(file)) ? 1 : 0; }
int FileFlush(FileHandle file) { return FlushFileBuffers(Native(file)) ? 1 : 0; }

}  // namespace platform
