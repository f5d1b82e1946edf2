#include "crypto/container_header.h"

#include <cstring>
#include <vector>

#include "crypto/password_keys.h"
#include "platform/errors.h"

using namespace platform;

namespace {

bool IsCipherSize(int size) { return size == 16 || size == 24 || size == 32; }
uint16_t Read16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// Beyond the format's own tests, the lengths must fit the file: the data region lies between
// the header and the name, holds whole blocks, and its filler is shorter than one block.
bool IsTrusted(const ContainerHeader& header, const uint8_t* magic, uint64_t fileSize) {
  if (memcmp(magic, kContainerMagic, 4) != 0 || !IsCipherSize(header.blockSize) || !IsCipherSize(header.keySize)) return false;
  if ((header.flags & 0xF8) != 0 || !(header.flags & kHasName)) return false;
  int64_t checkSize = (header.flags & kHasCheck) ? kCheckSize : 0;
  if (static_cast<int64_t>(header.nameLength) != int64_t(header.overhead) - checkSize - kHeaderSize) return false;
  if (fileSize < header.overhead) return false;
  uint64_t dataRegion = header.DataRegion(fileSize);
  return dataRegion % header.blockSize == 0 && header.padCount < header.blockSize &&
         static_cast<uint64_t>(header.padCount) <= dataRegion;
}

}  // namespace

int ParseContainerHeader(const uint8_t bytes[kHeaderSize], uint64_t fileSize, ContainerHeader* out) {
  out->overhead = Read16(bytes + 4);
  out->nameLength = Read16(bytes + 6);
  out->blockSize = bytes[8];
  out->keySize = bytes[9];
  out->padCount = bytes[10];
  out->flags = bytes[11];
  memcpy(out->encryptedKey, bytes + 12, 16);
  if (IsTrusted(*out, bytes, fileSize)) return 1;
  SetLastErrorCode(kErrorInvalidData);
  return 0;
}

void CopyName(const char16_t* text, char16_t name[kNameUnits]) {
  size_t length = 0;
  while (text[length] && length < kNameUnits - 1) ++length;
  if (length == kNameUnits - 1 && text[length] && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
  memcpy(name, text, length * sizeof(char16_t));
  name[length] = 0;
}

// The stored bytes stay as they are; only the shown form is cut.
void NameFromAnsi(const std::string& stored, char16_t name[kNameUnits]) {
  std::string terminated = stored + '\0';
  int needed = AnsiToWide(terminated.c_str(), nullptr, 0);
  std::vector<char16_t> wide(needed > 0 ? needed : 1, u'\0');
  if (needed > 0) AnsiToWide(terminated.c_str(), wide.data(), needed);
  CopyName(wide.data(), name);
}
