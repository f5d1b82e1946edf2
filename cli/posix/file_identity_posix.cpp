/*
 * Fills a file's identity from a single stat call, which follows links; when that fails, the
 * identity goes back as default-made, with none of its fields set here.
 */
#include <sys/stat.h>

#include "cli/file_identity.h"
#include "platform/path.h"

FileIdentity CurrentFileIdentity(const std::u16string& path) {
  FileIdentity identity;
  struct stat info;
  if (stat(platform::Utf16ToUtf8(path).c_str(), &info) != 0) return identity;
  identity.exists = true;
  identity.device = static_cast<uint64_t>(info.st_dev);
  identity.file = static_cast<uint64_t>(info.st_ino);
  identity.size = static_cast<uint64_t>(info.st_size);
  identity.modifiedSeconds = info.st_mtim.tv_sec;
  identity.modifiedFraction = info.st_mtim.tv_nsec;
  return identity;
}
