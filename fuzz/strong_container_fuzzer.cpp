// Fuzz target: a strong container (format 2) given as bytes goes through CContainerReader as the
// mount, the player and zlv use it: Open, CheckPassword, then reads of the whole file and of
// ranges. Besides crashes and sanitizer reports, a broken promise is a finding: a refusal that
// is not invalid data, an opened container whose size does not fit its chunks, a failure to
// unlock other than a wrong password or a damaged name, a read that fails without saying the
// chunk is damaged, or ranges that disagree with the whole.
//
// The seeds (make_fuzz_corpus) are containers under the password "pw" at the smallest cost.
// A header may ask for up to 1 GiB and 16 passes, which the reader accepts by design: inputs
// asking for more than a quick hash are opened but not unlocked, so that each run stays fast.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "crypto/container_reader.h"
#include "crypto/container_v2_layout.h"
#include "fuzz/fuzz_check.h"
#include "platform/errors.h"

using namespace platform;
using fuzz::Require;

namespace {

class BytesSource : public IContainerSource {
 public:
  explicit BytesSource(std::string bytes) : m_bytes(std::move(bytes)) {}
  int ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) override {
    *done = offset >= m_bytes.size() ? 0 : static_cast<uint32_t>(std::min<uint64_t>(count, m_bytes.size() - offset));
    if (*done) memcpy(buffer, m_bytes.data() + offset, *done);
    return 1;
  }
  int GetSize(uint64_t* size) override {
    *size = m_bytes.size();
    return 1;
  }

 private:
  std::string m_bytes;
};

bool QuickCost(const Argon2Cost& cost) { return cost.passes <= 2 && cost.memoryKiB <= 256; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CContainerReader reader;
  if (!reader.Open(std::make_unique<BytesSource>(bytes))) {
    Require(LastErrorCode() == kErrorInvalidData, "Open refuses a readable source only as invalid data");
    return 0;
  }
  if (reader.Format() != 2) return 0;
  const uint32_t nameLength = data[8] | data[9] << 8 | data[10] << 16 | static_cast<uint32_t>(data[11]) << 24;
  Require(ContainerV2FileSize(reader.PlainSize(), nameLength) == size, "the plain size fits the file's chunks");
  Require(CostWithinLimits(reader.Cost()), "an opened container's cost is within the limits");
  Require(reader.NameHidden() && reader.StoredName().empty(), "the name is hidden before the password");
  if (!QuickCost(reader.Cost())) return 0;
  if (!reader.CheckPassword(u"pw")) {
    uint32_t error = LastErrorCode();
    Require(error == kErrorInvalidPassword || error == kErrorDamagedContainer,
            "unlocking fails only as a wrong password or a damaged name");
    Require(reader.NameHidden(), "a failed unlock shows no name");
    return 0;
  }
  Require(reader.StoredName().size() == nameLength, "the name has its stored length");
  const uint64_t plainSize = reader.PlainSize();
  std::string whole(plainSize, '\0');
  uint32_t done = 0;
  const bool wholeRead = reader.Read(0, &whole[0], static_cast<uint32_t>(plainSize), &done);
  if (!wholeRead) {
    Require(LastErrorCode() == kErrorDamagedContainer, "a read fails only on a damaged chunk");
    Require(reader.DamagedAt() % kV2ChunkPlain == 0 && reader.DamagedAt() < std::max<uint64_t>(plainSize, 1),
            "the damage is reported at a chunk's start");
    return 0;
  }
  Require(done == plainSize, "a whole read gives every byte");
  for (uint64_t offset : {uint64_t{1}, uint64_t{kV2ChunkPlain - 1}, plainSize / 2}) {
    if (offset >= plainSize) continue;
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(kV2ChunkPlain + 2, plainSize - offset));
    std::string part(count, '\0');
    Require(reader.Read(offset, &part[0], count, &done) && done == count, "a range of a readable file reads");
    Require(part == whole.substr(offset, count), "a range gives the bytes the whole read gave");
  }
  return 0;
}
