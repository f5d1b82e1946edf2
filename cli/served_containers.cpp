/*
 * Serves the plain bytes of unlocked containers and notices when one is changed on disk. Each
 * container starts at version 0 with the mount table's reader; Refresh compares the file's
 * identity with the one kept, reopens on a difference and raises the version, and Read accepts
 * only the version still current. m_served runs parallel to m_files, so one index fits both.
 */
#include "cli/served_containers.h"

#include "platform/random.h"
#include "serve/served_file_facts.h"

CServedContainers::CServedContainers(const std::vector<MountedFile>& files) : m_files(files) {
  for (const auto& mounted : files) {
    // Held by pointer because a mutex cannot be moved when the vector grows.
    auto served = std::make_unique<Served>();
    served->identity = CurrentFileIdentity(mounted.container);
    // The caller keeps its own reader: the first version is served through it, not owned here.
    served->reader = std::shared_ptr<CContainerReader>(mounted.reader.get(), [](CContainerReader*) {});
    m_served.push_back(std::move(served));
    m_served.back()->facts = Facts(m_served.size() - 1, *mounted.reader, m_served.back()->identity);
  }
}

// Name and type come from the mount entry, the rest from the arguments, so that Refresh can
// describe a reopened container too.
ServedFile CServedContainers::Facts(size_t file, const CContainerReader& reader, const FileIdentity& identity) const {
  const MountedFile& mounted = m_files[file];
  ServedFile facts;
  facts.name = mounted.name;
  facts.size = reader.PlainSize();
  facts.contentType = ContentTypeFor(mounted.name);
  facts.lastModified = HttpDate(identity.modifiedSeconds);
  // The time to its finest unit: a rewrite within the same second still changes the tag.
  facts.etag = EntityTag(reader.FileSize(), identity.modifiedSeconds * 1000000000 + identity.modifiedFraction,
                         reader.Header().encryptedKey, sizeof(reader.Header().encryptedKey));
  return facts;
}

ServedSite CServedContainers::Site(const std::string& token) const {
  ServedSite site;
  site.token = token;
  for (const auto& served : m_served) site.files.push_back(served->facts);
  return site;
}

int CServedContainers::Refresh(size_t file, ServedFile* facts, uint64_t* version) {
  const MountedFile& mounted = m_files[file];
  FileIdentity now = CurrentFileIdentity(mounted.container);
  Served& served = *m_served[file];
  std::lock_guard<std::mutex> lock(served.lock);
  if (now != served.identity) {
    // Kept even if the reopening fails: the container is tried again only when its identity
    // changes once more.
    served.identity = now;
    // Raised on failure as well, so reads begun under the earlier version are turned away.
    ++served.version;
    auto reader = std::make_shared<CContainerReader>();
    bool opens = now.exists && reader->Open(mounted.container.c_str()) && reader->UnlockLike(*mounted.reader);
    // A Read under way holds its own reference, so the old reader lives until that read ends.
    served.reader = opens ? reader : nullptr;
    if (opens) served.facts = Facts(file, *reader, now);
  }
  *version = served.version;
  // The version is set by now, but *facts is left untouched.
  if (!served.reader) return 0;
  *facts = served.facts;
  return 1;
}

int CServedContainers::Read(size_t file, uint64_t version, uint64_t offset, void* buffer, uint32_t count) {
  Served& served = *m_served[file];
  std::shared_ptr<CContainerReader> reader;
  FileIdentity identity;
  {
    // The lock covers just the copying; the slow read runs without it and does not hold up other
    // requests for this file.
    std::lock_guard<std::mutex> lock(served.lock);
    if (served.version != version || !served.reader) return 0;
    reader = served.reader;
    identity = served.identity;
  }
  uint32_t done = 0;
  // A short read counts as a failure: 4096 bytes asked for and 4000 read gives 0.
  if (!reader->Read(offset, buffer, count, &done) || done != count) return 0;
  // Looked at after the read, so that a rewrite before or during it is seen: those bytes may be
  // of neither version.
  return CurrentFileIdentity(m_files[file].container) == identity;
}

uint32_t CServedContainers::BlockSize(size_t file) const {
  int size = m_files[file].reader->Header().blockSize;
  return size > 0 ? static_cast<uint32_t>(size) : 16;
}

bool NewAccessToken(std::string* token) {
  unsigned char bytes[16];
  if (!platform::FillSecureRandom(bytes, sizeof(bytes))) return false;
  static const char kHex[] = "0123456789abcdef";
  // Cleared only once the random bytes are there, so a failure leaves *token as it was. Each byte
  // becomes two digits, high half first: 0xA7 gives "a7".
  token->clear();
  for (unsigned char b : bytes) {
    *token += kHex[b >> 4];
    *token += kHex[b & 15];
  }
  return true;
}
