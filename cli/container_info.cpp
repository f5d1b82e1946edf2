/*
 * Collects what can be shown of a container without its password and renders it for people or for
 * scripts. ReadContainerInfo tries the strong format through CContainerReader first, then falls
 * back to CEncryptFile, whose open file ReadHeader reads a second time. Both ways fill the same
 * ContainerInfo, and its format field then decides which layout InfoLines and InfoJson produce.
 */
#include "cli/container_info.h"

#include <cstdio>

#include "cli/messages.h"
#include "crypto/container_reader.h"
#include "crypto/encrypt_file.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/path.h"

using namespace platform;

namespace {

std::u16string Number(uint64_t value) { return Utf8ToUtf16(std::to_string(value)); }

// The header as stored, read beside the container object, which keeps only what it uses of it.
bool ReadHeader(const CEncryptFile& container, ContainerInfo* info) {
  uint8_t header[kHeaderSize] = {};
  uint32_t done = 0;
  // The header starts at offset 0, wherever the open left the file position. A short read counts
  // as failure too, since the bytes not read would otherwise pass as zero fields.
  if (FileSeek(container.m_hFile, 0, kSeekBegin) == 0) return false;
  if (!FileRead(container.m_hFile, header, kHeaderSize, &done) || done != kHeaderSize) return false;
  // Low byte first, put together by hand so that the host's byte order does not matter: bytes 34
  // 12 (hex) give 0x1234.
  info->overhead = header[4] | (header[5] << 8);
  info->nameLength = header[6] | (header[7] << 8);
  info->blockSize = header[8];
  info->keySize = header[9];
  info->padCount = header[10];
  info->flags = header[11];
  return true;
}

// A JSON string: quotes, backslashes and control characters escaped, the rest as it stands.
std::u16string JsonString(const std::u16string& text) {
  std::u16string out = u"\"";
  for (char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += Utf8ToUtf16(escaped);
    } else {
      out += c;
    }
  }
  return out + u"\"";
}

// A strong container: what is known without its password.
bool ReadStrongInfo(const std::u16string& path, ContainerInfo* info) {
  CContainerReader reader;
  // info stays untouched until both tests pass, so the fallback in ReadContainerInfo starts from
  // the caller's own values.
  if (!reader.Open(path.c_str()) || reader.Format() != 2) return false;
  info->path = path;
  info->format = 2;
  info->plainSize = reader.PlainSize();
  info->containerSize = reader.FileSize();
  info->passes = reader.Cost().passes;
  info->memoryKiB = reader.Cost().memoryKiB;
  info->lanes = reader.Cost().lanes;
  info->nameHidden = true;
  return true;
}

}  // namespace

// The fallback never sets format and relies on its default of 1, so pass a fresh ContainerInfo,
// not one that held a format-2 result. The fields mean something only when this returns true.
bool ReadContainerInfo(const std::u16string& path, ContainerInfo* info) {
  if (ReadStrongInfo(path, info)) return true;
  CEncryptFile container;
  if (!container.OpenForReading(path.c_str())) return false;
  bool read = ReadHeader(container, info);
  // Saved because Close may change the last error code, which the caller reads after a failure.
  uint32_t error = LastErrorCode();
  info->path = path;
  info->storedName = container.m_name;
  info->plainSize = container.m_dataSize;
  info->containerSize = container.m_fileSize;
  container.Close();
  if (!read) SetLastErrorCode(error);
  return read;
}

std::vector<std::u16string> InfoLines(const ContainerInfo& info) {
  if (info.format == 2)
    return {info.path, Format(Message::kInfoFormat2, {Number(info.passes), Number(info.memoryKiB), Number(info.lanes)}),
            Text(Message::kInfoNameHidden), Format(Message::kInfoPlainSize, {Number(info.plainSize)}),
            Format(Message::kInfoFileSize, {Number(info.containerSize)})};
  // The labels take 67 characters and six 32-bit values at most 58 more, so the line fits in 160.
  char fields[160];
  std::snprintf(fields, sizeof fields,
                "  blockSize %u  keySize %u  padCount %u  flags 0x%02X  nameLength %u  overhead %u", info.blockSize,
                info.keySize, info.padCount, info.flags, info.nameLength, info.overhead);
  return {info.path, Format(Message::kInfoStoredName, {info.storedName}),
          Format(Message::kInfoPlainSize, {Number(info.plainSize)}),
          Format(Message::kInfoFileSize, {Number(info.containerSize)}), Utf8ToUtf16(fields)};
}

std::u16string InfoJson(const ContainerInfo& info) {
  // A null stored_name together with name_hidden lets a script tell a hidden name from an empty
  // one.
  if (info.format == 2)
    return u"{\"path\":" + JsonString(info.path) + u",\"format\":2,\"stored_name\":null,\"name_hidden\":true" +
           u",\"plain_size\":" + Number(info.plainSize) + u",\"container_size\":" + Number(info.containerSize) +
           u",\"cost\":{\"t\":" + Number(info.passes) + u",\"m\":" + Number(info.memoryKiB) +
           u",\"p\":" + Number(info.lanes) + u"}}";
  return u"{\"path\":" + JsonString(info.path) + u",\"stored_name\":" + JsonString(info.storedName) +
         u",\"plain_size\":" + Number(info.plainSize) + u",\"container_size\":" + Number(info.containerSize) +
         u",\"block_size\":" + Number(info.blockSize) + u",\"key_size\":" + Number(info.keySize) +
         u",\"pad_count\":" + Number(info.padCount) + u",\"flags\":" + Number(info.flags) + u",\"format\":1}";
}
