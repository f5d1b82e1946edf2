#pragma once
// The parts of the container layout (see encrypt_file.h) that every reader of a container
// shares: the header fields, the tests a header must pass before anything it says is used,
// and the stored name as it is shown.
#include <cstdint>
#include <string>

constexpr int kNameUnits = 260;  // stored-name buffer: 259 units and the terminator
constexpr uint32_t kHeaderSize = 28;
constexpr uint32_t kCheckSize = 16;
constexpr uint8_t kContainerMagic[4] = {'z', 'l', 'v', 0};
constexpr uint8_t kHasName = 0x01, kHasCheck = 0x02, kFlag4 = 0x04;

struct ContainerHeader {
  uint32_t overhead;    // bytes that are not data region
  uint32_t nameLength;  // bytes of the stored name
  int blockSize;
  int keySize;
  int padCount;
  int flags;
  uint8_t encryptedKey[16];

  uint64_t DataRegion(uint64_t fileSize) const { return fileSize - overhead; }
  uint64_t PlainSize(uint64_t fileSize) const { return fileSize - overhead - padCount; }
  // Where the stored name starts, counted back from the end of the file.
  uint64_t NameFromEnd() const { return overhead - kHeaderSize; }
};

// Fills *out from the first 28 bytes of a file of fileSize bytes. Returns 1, or 0 with
// kErrorInvalidData when the header fails the format's tests or its lengths do not fit the file.
int ParseContainerHeader(const uint8_t bytes[kHeaderSize], uint64_t fileSize, ContainerHeader* out);

// Copies at most kNameUnits - 1 units of text into name, never splitting a surrogate pair.
void CopyName(const char16_t* text, char16_t name[kNameUnits]);
// The stored name's bytes (ANSI code page) as UTF-16, cut to the name buffer.
void NameFromAnsi(const std::string& stored, char16_t name[kNameUnits]);
