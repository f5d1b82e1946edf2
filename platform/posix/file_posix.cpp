#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/posix/errors_posix.h"
#include "platform/posix/share_locks.h"

namespace platform {

namespace {

struct PosixFile {
  int fd;
  int lockFd;  // fd itself when it is readable, else a read-only descriptor kept for the locks
};

int OpenFlags(uint32_t access, CreationDisposition disposition) {
  int flags = O_CLOEXEC;
  flags |= (access & kAccessWrite) ? ((access & kAccessRead) ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (disposition == kCreateNew) flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
  if (disposition == kCreateAlways || disposition == kOpenAlways) flags |= O_CREAT;
  return flags;
}

// Windows says "path not found" when a folder on the way is missing.
uint32_t OpenError(int error, const std::string& path) {
  if (error == ENOENT) {
    std::u16string folder = FolderPart(Utf8ToUtf16(path));
    if (!folder.empty() && !IsFolder(folder)) return kErrorPathNotFound;
  }
  return ErrorFromErrno(error);
}

void CloseDescriptors(const PosixFile& file) {
  if (file.lockFd != file.fd) close(file.lockFd);
  close(file.fd);
}

// What CreateFile refuses after the file is open: folders, and write access to read-only files.
bool RefusedByKind(int fd, uint32_t access, bool created) {
  struct stat info;
  if (fstat(fd, &info) != 0) return true;
  if (S_ISDIR(info.st_mode)) return true;
  return !created && (access & kAccessWrite) && (info.st_mode & 0222) == 0;
}

}  // namespace

FileHandle FileOpen(const char16_t* path, uint32_t access, uint32_t share, CreationDisposition disposition) {
  std::string name = Utf16ToUtf8(path);
  bool existed = ::access(name.c_str(), F_OK) == 0;
  int fd = open(name.c_str(), OpenFlags(access, disposition), 0666);
  if (fd < 0) {
    SetLastErrorCode(OpenError(errno, name));
    return nullptr;
  }
  bool created = !existed && disposition != kOpenExisting && disposition != kTruncateExisting;
  if (RefusedByKind(fd, access, created)) {
    close(fd);
    SetLastErrorCode(kErrorAccessDenied);
    return nullptr;
  }
  // Sharing is emulated through locks, which need a readable descriptor.
  int lockFd = (access & kAccessRead) ? fd : open(name.c_str(), O_RDONLY | O_CLOEXEC);
  PosixFile file{fd, lockFd < 0 ? fd : lockFd};
  if (lockFd >= 0 && !AcquireShareLocks(lockFd, access, share)) {
    CloseDescriptors(file);
    return nullptr;
  }
  bool truncate = disposition == kTruncateExisting || (disposition == kCreateAlways && existed);
  if (truncate && ftruncate(fd, 0) != 0) {
    FailFromErrno();
    CloseDescriptors(file);
    return nullptr;
  }
  return new PosixFile(file);
}

void FileClose(FileHandle file) {
  if (!file) return;
  auto* posixFile = static_cast<PosixFile*>(file);
  CloseDescriptors(*posixFile);
  delete posixFile;
}

static int Descriptor(FileHandle file) { return static_cast<PosixFile*>(file)->fd; }

int FileRead(FileHandle file, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  if (!file) { SetLastErrorCode(kErrorInvalidHandle); return 0; }
  auto* bytes = static_cast<char*>(buffer);
  while (*done < count) {
    ssize_t n = read(Descriptor(file), bytes + *done, count - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailFromErrno();
    if (n == 0) break;
    *done += static_cast<uint32_t>(n);
  }
  return 1;
}

int FileReadAt(FileHandle file, uint64_t offset, void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  if (!file) { SetLastErrorCode(kErrorInvalidHandle); return 0; }
  auto* bytes = static_cast<char*>(buffer);
  while (*done < count) {
    ssize_t n = pread(Descriptor(file), bytes + *done, count - *done, static_cast<off_t>(offset + *done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailFromErrno();
    if (n == 0) break;
    *done += static_cast<uint32_t>(n);
  }
  return 1;
}

int FileWrite(FileHandle file, const void* buffer, uint32_t count, uint32_t* done) {
  *done = 0;
  if (!file) { SetLastErrorCode(kErrorInvalidHandle); return 0; }
  auto* bytes = static_cast<const char*>(buffer);
  while (*done < count) {
    ssize_t n = write(Descriptor(file), bytes + *done, count - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return *done > 0 ? 1 : FailFromErrno();  // a partial write reports what it wrote
    if (n == 0) break;
    *done += static_cast<uint32_t>(n);
  }
  return 1;
}

int FileSeek(FileHandle file, int64_t offset, SeekOrigin origin, uint64_t* newPosition) {
  if (!file) { SetLastErrorCode(kErrorInvalidHandle); return 0; }
  int whence = origin == kSeekBegin ? SEEK_SET : origin == kSeekCurrent ? SEEK_CUR : SEEK_END;
  off_t position = lseek(Descriptor(file), static_cast<off_t>(offset), whence);
  if (position < 0) return FailFromErrno();
  if (newPosition) *newPosition = static_cast<uint64_t>(position);
  return 1;
}

int FileGetSize(FileHandle file, uint64_t* size) {
  struct stat info;
  if (!file) { SetLastErrorCode(kErrorInvalidHandle); return 0; }
  if (fstat(Descriptor(file), &info) != 0) return FailFromErrno();
  *size = static_cast<uint64_t>(info.st_size);
  return 1;
}

int FileSetEnd(FileHandle file) {
  uint64_t position = 0;
  if (!FileSeek(file, 0, kSeekCurrent, &position)) return 0;
  if (ftruncate(Descriptor(file), static_cast<off_t>(position)) != 0) return FailFromErrno();
  return 1;
}

int FileFlush(FileHandle file) {
  if (!file) { SetLastErrorCode(kErrorInvalidHandle); return 0; }
  return fsync(Descriptor(file)) == 0 ? 1 : FailFromErrno();
}

}  // namespace platform
