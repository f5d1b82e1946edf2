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

int OpenFlags(uint32_t access, CreationDisposition disposition, uint32_t options) {
  // A FIFO a person names on purpose is waited for; anything else is opened without waiting.
  int flags = O_CLOEXEC | ((options & kOpenAnyKind) ? 0 : O_NONBLOCK);
  flags |= (access & kAccessWrite) ? ((access & kAccessRead) ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (disposition == kCreateNew) flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
  if (disposition == kCreateAlways || disposition == kOpenAlways) flags |= O_CREAT;
  if (options & kOpenNoLink) flags |= O_NOFOLLOW;
  return flags;
}

// Windows says "path not found" when a folder on the way is missing.
uint32_t OpenError(int error, const std::string& path, uint32_t options) {
  if (error == ENOENT) {
    std::u16string folder = FolderPart(Utf8ToUtf16(path));
    if (!folder.empty() && !IsFolder(folder)) return kErrorPathNotFound;
  }
  if (error == ELOOP && (options & kOpenNoLink)) return kErrorCantAccessFile;
  return ErrorFromErrno(error);
}

void CloseDescriptors(const PosixFile& file) {
  if (file.lockFd != file.fd) close(file.lockFd);
  close(file.fd);
}

// What CreateFile refuses after the file is open: folders, and write access to read-only files;
// and what is no regular file, unless the caller takes any kind. Returns the error, or 0.
uint32_t RefusedByKind(int fd, uint32_t access, bool created, uint32_t options) {
  struct stat info;
  if (fstat(fd, &info) != 0) return ErrorFromErrno(errno);
  if (S_ISDIR(info.st_mode)) return kErrorAccessDenied;
  if (!S_ISREG(info.st_mode) && !(options & kOpenAnyKind)) return kErrorBadFileType;
  if (!created && (access & kAccessWrite) && (info.st_mode & 0222) == 0) return kErrorAccessDenied;
  return 0;
}

// The open was made without waiting (a FIFO without writer would hold it forever); what it gave
// is read and written as usual from here on.
bool ClearNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// A read-only descriptor of the very file fd is open on, for the sharing locks; -1 when there is none.
int ReadableTwin(int fd) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  int twin = open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat a, b;
  if (twin >= 0 && (fstat(fd, &a) != 0 || fstat(twin, &b) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino)) {
    close(twin);
    return -1;
  }
  return twin;
}

}  // namespace

FileHandle FileOpen(const char16_t* path, uint32_t access, uint32_t share, CreationDisposition disposition,
                    uint32_t options) {
  std::string name = Utf16ToUtf8(path);
  bool existed = ::access(name.c_str(), F_OK) == 0;
  int fd = open(name.c_str(), OpenFlags(access, disposition, options), (options & kOpenPrivate) ? 0600 : 0666);
  if (fd < 0) {
    SetLastErrorCode(OpenError(errno, name, options));
    return nullptr;
  }
  bool created = !existed && disposition != kOpenExisting && disposition != kTruncateExisting;
  uint32_t refused = RefusedByKind(fd, access, created, options);
  if (refused || !ClearNonBlocking(fd)) {
    if (!refused) refused = ErrorFromErrno(errno);
    close(fd);
    SetLastErrorCode(refused);
    return nullptr;
  }
  // Sharing is emulated through locks, which need a readable descriptor.
  int lockFd = (access & kAccessRead) ? fd : ReadableTwin(fd);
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

bool FileIsPrivateLike(FileHandle file, FileHandle reference) {
  struct stat mine, theirs;
  if (!file || !reference || fstat(Descriptor(file), &mine) != 0 || fstat(Descriptor(reference), &theirs) != 0)
    return false;
  return S_ISREG(mine.st_mode) && mine.st_nlink == 1 && mine.st_uid == theirs.st_uid && (mine.st_mode & 022) == 0;
}

}  // namespace platform
