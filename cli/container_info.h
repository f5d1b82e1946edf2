#pragma once
// What zlv info shows of a container: the header's fields as stored, the stored name, the
// sizes; as lines for people and as one JSON object for scripts.
#include <cstdint>
#include <string>
#include <vector>

struct ContainerInfo {
  std::u16string path;
  std::u16string storedName;  // as the code page in use reads it
  uint64_t plainSize = 0;
  uint64_t containerSize = 0;
  uint32_t blockSize = 0;
  uint32_t keySize = 0;
  uint32_t padCount = 0;
  uint32_t flags = 0;
  uint32_t nameLength = 0;
  uint32_t overhead = 0;
  uint32_t format = 1;        // 2: the strong container; the fields above from blockSize on are 0
  uint32_t passes = 0, memoryKiB = 0, lanes = 0;  // format 2: the password hash's cost
  bool nameHidden = false;    // format 2: the name is known only with the password
};

// Opens the container for reading only (no password: a format-2 name stays hidden); false with the system's error code (13 for a file
// that is no container) when it does not open.
bool ReadContainerInfo(const std::u16string& path, ContainerInfo* info);

std::vector<std::u16string> InfoLines(const ContainerInfo& info);
// One line: {"path":"…","stored_name":"…","plain_size":17,…}.
std::u16string InfoJson(const ContainerInfo& info);
