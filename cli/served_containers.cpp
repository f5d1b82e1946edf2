#include "cli/served_containers.h"

#include "platform/file_system.h"
#include "platform/random.h"
#include "serve/served_file_facts.h"

ServedSite CServedContainers::Site(const std::string& token) const {
  ServedSite site;
  site.token = token;
  for (const auto& mounted : m_table.Files()) {
    const CContainerReader& reader = *mounted.reader;
    int64_t modified = 0;
    platform::GetFileModifiedTime(mounted.container, &modified);
    ServedFile file;
    file.name = mounted.name;
    file.size = reader.PlainSize();
    file.contentType = ContentTypeFor(mounted.name);
    file.lastModified = HttpDate(modified);
    file.etag = EntityTag(reader.FileSize(), modified, reader.Header().encryptedKey,
                          sizeof(reader.Header().encryptedKey));
    site.files.push_back(file);
  }
  return site;
}

int CServedContainers::Read(size_t file, uint64_t offset, void* buffer, uint32_t count) {
  uint32_t done = 0;
  return m_table.Files()[file].reader->Read(offset, buffer, count, &done) && done == count;
}

uint32_t CServedContainers::BlockSize(size_t file) const {
  int size = m_table.Files()[file].reader->Header().blockSize;
  return size > 0 ? static_cast<uint32_t>(size) : 16;
}

bool NewAccessToken(std::string* token) {
  unsigned char bytes[16];
  if (!platform::FillSecureRandom(bytes, sizeof(bytes))) return false;
  static const char kHex[] = "0123456789abcdef";
  token->clear();
  for (unsigned char b : bytes) {
    *token += kHex[b >> 4];
    *token += kHex[b & 15];
  }
  return true;
}
