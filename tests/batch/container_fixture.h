#pragma once
// A small real container for tests that need one: the plain bytes enciphered under password.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/encrypt_file.h"

namespace test_support {

inline bool MakeContainer(const std::u16string& path, const std::u16string& storedName, const std::string& plain,
                          const char16_t* password) {
  CEncryptFile container;
  if (!container.Create(path.c_str(), storedName.c_str(), platform::kCreateNew)) return false;
  container.SetDataSize(plain.size());
  container.SetPassword(password, 16, 16);
  if (!container.BeginData()) return false;
  std::vector<uint8_t> buffer(20480 + 16);
  for (size_t offset = 0; offset < plain.size(); offset += 20480) {
    size_t count = std::min<size_t>(20480, plain.size() - offset);
    memcpy(buffer.data(), plain.data() + offset, count);
    if (!container.WriteData(buffer.data(), static_cast<uint32_t>(count))) return false;
  }
  return container.WriteTrailer() != 0;
}

}  // namespace test_support
