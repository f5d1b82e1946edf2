#pragma once
// One mounted file's container as the mount serves it. Containers are not expected to change
// under a mount, so the kernel keeps what it has read of a file from one open to the next; each
// open still compares the container with what was served last (device, inode, size and
// modification time), and when it has changed the file is read anew from the container now at
// that path, and the kernel's cached contents must be dropped.
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "cli/mount_table.h"

class CServedContainer {
 public:
  // Made before mounting: the container's folder is then still reachable by its path.
  explicit CServedContainer(const MountedFile& file);
  ~CServedContainer();
  CServedContainer(const CServedContainer&) = delete;
  CServedContainer& operator=(const CServedContainer&) = delete;

  enum class Opened { kSame, kChanged, kUnreadable, kOpenFailed };
  // The reader an open of the file is to read through, and what the open found. kChanged: the
  // container changed and was opened anew. kUnreadable (and nullptr): it changed and no longer
  // opens with the data key the mount holds (another container, or another password).
  // kOpenFailed (and nullptr): it changed and could not be opened now (OpenError says why, as
  // too many open files); the next open tries again. Every reader returned is given back
  // through Close when its handle closes.
  CContainerReader* Open(Opened* opened);
  void Close(CContainerReader* reader);
  uint32_t OpenError() const { return m_openError; }
  uint64_t PlainSize();
  const MountedFile& File() const { return m_file; }
  // The container's path as the mount itself reaches it: through a descriptor of its folder
  // (/proc/self/fd/N/name), which still leads to the folder when the mount covers it. Looked up
  // by its own path, a container under the mount point would be looked for in the mount, by the
  // mount, which waits on itself for ever.
  const std::string& ReachablePath() const { return m_path; }

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    bool operator==(const Identity& other) const;
  };
  Identity Current() const;

  const MountedFile& m_file;
  int m_folder;        // the container's folder, opened for reaching paths only; -1 if it could not be
  std::string m_path;  // UTF-8, see ReachablePath
  std::mutex m_lock;
  Identity m_served;
  CContainerReader* m_reader;
  uint32_t m_openError = 0;
  // Readers opened since the mount, with the handles open on each. One that a change superseded
  // is freed, with its descriptor, once its last handle closes. (The reader the mount began with
  // belongs to the mount table.)
  struct Reopened {
    std::unique_ptr<CContainerReader> reader;
    int handles = 0;
  };
  std::map<CContainerReader*, Reopened> m_reopened;
  void Hold(CContainerReader* reader);
  void Supersede(CContainerReader* next);
};
