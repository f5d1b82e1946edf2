#pragma once
// The containers of a mount table as zlv serve shows them: the site the request decision works
// on, and the plain bytes read through each container's reader.
#include <string>

#include "cli/mount_table.h"
#include "serve/http_decision.h"
#include "serve/http_server.h"

class CServedContainers : public IServedBytes {
 public:
  explicit CServedContainers(const CMountTable& table) : m_table(table) {}
  // One file per container, under its mount name, with its type, date and entity tag.
  ServedSite Site(const std::string& token) const;
  int Read(size_t file, uint64_t offset, void* buffer, uint32_t count) override;
  uint32_t BlockSize(size_t file) const override;

 private:
  const CMountTable& m_table;
};

// 128 bits from the system's secure random source as 32 hex digits; false when it gave nothing.
bool NewAccessToken(std::string* token);
