#include "cli/posix/served_container.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/path.h"

namespace {

// The folder part of a path ("." for a bare name) and its last component.
void SplitContainerPath(const std::string& path, std::string* folder, std::string* name) {
  size_t slash = path.rfind('/');
  *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool CServedContainer::Identity::operator==(const Identity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

// The folder is the one the container really is in, links resolved: a link to a container under
// the mount point would otherwise lead back into the mount too.
CServedContainer::CServedContainer(const MountedFile& file) : m_file(file), m_reader(file.reader.get()) {
  std::string path = platform::Utf16ToUtf8(file.container), folder, name;
  if (char* real = realpath(path.c_str(), nullptr)) {
    path = real;
    free(real);
  }
  SplitContainerPath(path, &folder, &name);
  m_folder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  m_path = m_folder < 0 ? path : "/proc/self/fd/" + std::to_string(m_folder) + "/" + name;
  m_served = Current();
}

CServedContainer::~CServedContainer() {
  if (m_folder >= 0) close(m_folder);
}

// A container that cannot be looked at now has the identity of none.
CServedContainer::Identity CServedContainer::Current() const {
  Identity identity;
  struct stat info;
  if (stat(m_path.c_str(), &info) != 0) return identity;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  identity.size = info.st_size;
  identity.modified = info.st_mtim;
  return identity;
}

CContainerReader* CServedContainer::Open(Opened* opened) {
  Identity now = Current();
  std::lock_guard<std::mutex> lock(m_lock);
  if (now == m_served && m_reader) {
    *opened = Opened::kSame;
    Hold(m_reader);
    return m_reader;
  }
  auto reader = std::make_unique<CContainerReader>();
  bool opens = reader->Open(platform::Utf8ToUtf16(m_path).c_str()) != 0;
  if (!opens) {
    m_openError = platform::LastErrorCode();
    // Too few descriptors say nothing about the container: it is tried again at the next open.
    if (m_openError == platform::kErrorTooManyOpenFiles) {
      *opened = Opened::kOpenFailed;
      return nullptr;
    }
  }
  m_served = now;
  if (!opens || !reader->UnlockLike(*m_file.reader)) {
    Supersede(nullptr);
    *opened = Opened::kUnreadable;
    return nullptr;
  }
  CContainerReader* next = reader.get();
  m_reopened[next].reader = std::move(reader);
  Supersede(next);
  Hold(next);
  *opened = Opened::kChanged;
  return next;
}

void CServedContainer::Close(CContainerReader* reader) {
  std::lock_guard<std::mutex> lock(m_lock);
  auto found = m_reopened.find(reader);
  if (found == m_reopened.end()) return;
  if (--found->second.handles == 0 && reader != m_reader) m_reopened.erase(found);
}

void CServedContainer::Hold(CContainerReader* reader) {
  auto found = m_reopened.find(reader);
  if (found != m_reopened.end()) ++found->second.handles;
}

// The reader files are opened through from now on; the one before goes when no handle holds it.
void CServedContainer::Supersede(CContainerReader* next) {
  auto before = m_reopened.find(m_reader);
  if (before != m_reopened.end() && before->second.handles == 0 && m_reader != next) m_reopened.erase(before);
  m_reader = next;
}

uint64_t CServedContainer::PlainSize() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_reader ? m_reader->PlainSize() : 0;
}
