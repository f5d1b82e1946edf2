#pragma once
// A small real container for tests that need one: the plain bytes enciphered under password.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/container_v2_writer.h"
#include "crypto/encrypt_file.h"
#include "platform/path.h"
#include "tests/test_support.h"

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

// A strong container (format 2) of plain under password. The cost is small so that a test
// hashes quickly; readers take any cost within the limits.
constexpr Argon2Cost kQuickStrongCost = {1, 64, 2};

inline bool MakeStrongContainer(const std::u16string& path, const std::u16string& storedName, const std::string& plain,
                                const char16_t* password) {
  CContainerV2Writer writer;
  if (!writer.Begin(password, kQuickStrongCost, platform::Utf16ToUtf8(storedName), plain.size())) return false;
  std::string bytes = writer.Head();
  std::vector<uint8_t> chunk(kV2ChunkStored);
  for (uint64_t index = 0; index < writer.Chunks(); ++index) {
    size_t offset = static_cast<size_t>(index * kV2ChunkPlain);
    uint32_t count = static_cast<uint32_t>(std::min<size_t>(kV2ChunkPlain, plain.size() - offset));
    memcpy(chunk.data(), plain.data() + offset, count);
    if (!writer.SealChunk(chunk.data(), count, chunk.data() + count)) return false;
    bytes.append(reinterpret_cast<const char*>(chunk.data()), count + kGcmTagSize);
  }
  return WriteBytes(path, bytes);
}

}  // namespace test_support
