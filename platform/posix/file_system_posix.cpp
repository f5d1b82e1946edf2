#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/posix/errors_posix.h"
#include "platform/posix/share_locks.h"

namespace platform {

namespace {
std::string Native(const std::u16string& path) { return Utf16ToUtf8(path); }
}  // namespace

bool PathExists(const std::u16string& path) {
  struct stat info;
  return stat(Native(path).c_str(), &info) == 0;
}

bool IsFolder(const std::u16string& path) {
  struct stat info;
  return stat(Native(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

// Like Windows, a folder and a file that is open (without delete sharing) can be neither
// deleted nor replaced.
bool RefusedLikeWindows(const std::u16string& path) {
  if (IsFolder(path)) {
    SetLastErrorCode(kErrorAccessDenied);
    return true;
  }
  int probe = open(Native(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (probe < 0) return false;
  bool held = IsHeldOpen(probe);
  close(probe);
  if (held) SetLastErrorCode(kErrorSharingViolation);
  return held;
}

// rename(2) without replacing; where the file system cannot say so, a hard link does it. FAT and
// exFAT (most USB sticks and memory cards) have neither: there a plain rename follows a look that
// finds the name free just before, which is as close as such a file system allows.
int MoveWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 1;
  if (errno != EINVAL && errno != ENOSYS) return FailFromErrno();
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return 1;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return FailFromErrno();
  struct stat taken;
  if (lstat(to.c_str(), &taken) == 0) {
    SetLastErrorCode(kErrorFileExists);
    return 0;
  }
  if (errno != ENOENT) return FailFromErrno();
  return rename(from.c_str(), to.c_str()) == 0 ? 1 : FailFromErrno();
}

}  // namespace

int DeleteFileAt(const std::u16string& path) {
  if (RefusedLikeWindows(path)) return 0;
  return unlink(Native(path).c_str()) == 0 ? 1 : FailFromErrno();
}

int MoveFileTo(const std::u16string& from, const std::u16string& to, bool replace) {
  if (!replace) return MoveWithoutReplacing(Native(from), Native(to));
  if (RefusedLikeWindows(to)) return 0;
  return rename(Native(from).c_str(), Native(to).c_str()) == 0 ? 1 : FailFromErrno();
}

int CreateFolder(const std::u16string& path) {
  if (mkdir(Native(path).c_str(), 0777) == 0) return 1;
  if (errno == EEXIST) {
    SetLastErrorCode(kErrorAlreadyExists);
    return 0;
  }
  return FailFromErrno();
}

// Some file systems (FUSE ones among them) cannot flush a folder and say EINVAL: there is nothing
// more to do on them.
int FlushFolder(const std::u16string& folder) {
  int fd = open(Native(folder.empty() ? u"." : folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FailFromErrno();
  bool flushed = fsync(fd) == 0 || errno == EINVAL;
  int error = errno;
  close(fd);
  if (flushed) return 1;
  SetLastErrorCode(ErrorFromErrno(error));
  return 0;
}

int RemoveFolder(const std::u16string& path) {
  return rmdir(Native(path).c_str()) == 0 ? 1 : FailFromErrno();
}

int ListFolder(const std::u16string& folder, std::vector<std::u16string>* names) {
  DIR* dir = opendir(Native(folder).c_str());
  if (!dir) return FailFromErrno();
  names->clear();
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(Utf8ToUtf16(name));
  }
  closedir(dir);
  return 1;
}

int GetFileSizeAt(const std::u16string& path, uint64_t* size) {
  struct stat info;
  if (stat(Native(path).c_str(), &info) != 0) return FailFromErrno();
  *size = static_cast<uint64_t>(info.st_size);
  return 1;
}

int GetFileModifiedTime(const std::u16string& path, int64_t* seconds) {
  struct stat info;
  if (stat(Native(path).c_str(), &info) != 0) return FailFromErrno();
  *seconds = static_cast<int64_t>(info.st_mtime);
  return 1;
}

int SetReadOnly(const std::u16string& path, bool readOnly) {
  struct stat info;
  std::string name = Native(path);
  if (stat(name.c_str(), &info) != 0) return FailFromErrno();
  mode_t mode = readOnly ? (info.st_mode & ~0222) : (info.st_mode | 0200);
  return chmod(name.c_str(), mode & 07777) == 0 ? 1 : FailFromErrno();
}

std::u16string FullPath(const std::u16string& path) {
  std::u16string absolute = path;
  if (path.empty() || path[0] != u'/') {
    char* cwd = getcwd(nullptr, 0);
    absolute = JoinPath(Utf8ToUtf16(cwd ? cwd : "/"), path);
    free(cwd);
  }
  std::vector<std::u16string> parts;
  size_t start = 1;
  while (start <= absolute.size()) {
    size_t end = absolute.find(u'/', start);
    if (end == std::u16string::npos) end = absolute.size();
    std::u16string part = absolute.substr(start, end - start);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::u16string result;
  for (const auto& part : parts) result += u'/' + part;
  return result.empty() ? u"/" : result;
}

bool IsSameFile(const std::u16string& a, const std::u16string& b) {
  struct stat first, second;
  if (stat(Native(a).c_str(), &first) != 0 || stat(Native(b).c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool RemoveAbandonedFileOfOurs(const std::u16string& path) {
  std::string name = Native(path);
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info;
  bool ours = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == geteuid() &&
              !IsHeldOpen(fd);
  bool removed = ours && unlink(name.c_str()) == 0;
  close(fd);
  return removed;
}

bool ExistingLongName(const std::u16string& path, std::u16string* name) {
  if (!PathExists(path)) return false;
  *name = FileNamePart(path);
  return true;
}

std::u16string OwnExecutablePath() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::u16string();
  return Utf8ToUtf16(std::string(buffer, static_cast<size_t>(n)));
}

std::u16string TempFolder() {
  const char* folder = getenv("TMPDIR");
  return Utf8ToUtf16(folder && *folder ? folder : "/tmp");
}

}  // namespace platform
