#include "cli/posix/served_container.h"

#include "platform/path.h"

bool CServedContainer::Identity::operator==(const Identity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

CServedContainer::CServedContainer(const MountedFile& file) : m_file(file), m_reader(file.reader.get()) {
  m_served = Current();
}

// A container that cannot be looked at now has the identity of none.
CServedContainer::Identity CServedContainer::Current() const {
  Identity identity;
  struct stat info;
  if (stat(platform::Utf16ToUtf8(m_file.container).c_str(), &info) != 0) return identity;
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
    return m_reader;
  }
  m_served = now;
  auto reader = std::make_unique<CContainerReader>();
  if (!reader->Open(m_file.container.c_str()) || !reader->UnlockLike(*m_file.reader)) {
    m_reader = nullptr;
    *opened = Opened::kUnreadable;
    return nullptr;
  }
  m_reader = reader.get();
  m_reopened.push_back(std::move(reader));
  *opened = Opened::kChanged;
  return m_reader;
}

uint64_t CServedContainer::PlainSize() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_reader ? m_reader->PlainSize() : 0;
}
