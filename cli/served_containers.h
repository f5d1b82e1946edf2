#pragma once
// Unlocked containers (a mount table's files) as zlv serve and zelvor.exe play show them: the site
// the request decision works on, and the plain bytes read through each container's reader. Each answer looks at the
// container anew (as zlv mount does at each open): a container changed since it was last served
// is opened again and unlocked with the data key kept, and served with new validators, or is not
// found while it no longer opens with that key. A read whose container changed under it fails.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cli/file_identity.h"
#include "cli/mount_table.h"
#include "serve/http_decision.h"
#include "serve/http_server.h"

class CServedContainers : public IServedBytes {
 public:
  // files must stay as they are (not added to, readers not closed) while this serves them.
  explicit CServedContainers(const std::vector<MountedFile>& files);
  // One file per container, under its mount name, with its type, date and entity tag.
  ServedSite Site(const std::string& token) const;
  int Refresh(size_t file, ServedFile* facts, uint64_t* version) override;
  int Read(size_t file, uint64_t version, uint64_t offset, void* buffer, uint32_t count) override;
  uint32_t BlockSize(size_t file) const override;

 private:
  struct Served {
    std::mutex lock;
    FileIdentity identity;                    // of the container when reader was opened
    std::shared_ptr<CContainerReader> reader;  // null while the container cannot be served
    ServedFile facts;                         // of reader's container
    uint64_t version = 0;
  };
  ServedFile Facts(size_t file, const CContainerReader& reader, const FileIdentity& identity) const;

  const std::vector<MountedFile>& m_files;
  std::vector<std::unique_ptr<Served>> m_served;
};

// 128 bits from the system's secure random source as 32 hex digits; false when it gave nothing.
bool NewAccessToken(std::string* token);
