/*
 * Gives fuzz targets paths in one scratch folder and moves whole files in and out of memory. The
 * first ScratchPath call makes the folder and registers its removal; later calls find its name in
 * g_folder and reuse it.
 */
#include "fuzz/scratch_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"

using namespace platform;

namespace fuzz {

namespace {

std::string g_folder;

void RemoveFolder() {
  std::vector<std::u16string> names;
  std::u16string folder = Utf8ToUtf16(g_folder);
  if (ListFolder(folder, &names))
    for (const auto& name : names) DeleteFileAt(JoinPath(folder, name));
  // Qualified because the plain name would find this function, which takes no argument.
  platform::RemoveFolder(folder);
}

std::string ScratchRoot() {
  const char* named = getenv("ZELVOR_FUZZ_SCRATCH");
  // A variable that is set but empty counts as unset.
  if (named && *named) return named;
  struct stat info;
  if (stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode)) return "/dev/shm";
  return Utf16ToUtf8(TempFolder());
}

const std::string& Folder() {
  if (g_folder.empty()) {
    std::string pattern = ScratchRoot() + "/zelvor-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) abort();  // nowhere to work: no run can mean anything
    g_folder = name.data();
    // Reached once per process, since g_folder is no longer empty afterwards.
    atexit(RemoveFolder);
  }
  return g_folder;
}

}  // namespace

std::u16string ScratchPath(const char* name) { return Utf8ToUtf16(Folder() + "/" + name); }

bool WriteWholeFile(const std::u16string& path, const uint8_t* data, size_t size) {
  FileHandle file = FileOpen(path.c_str(), kAccessWrite, kShareNone, kCreateAlways);
  if (!file) return false;
  // Empty input skips the write and still leaves an empty file.
  bool ok = size == 0 || FileWriteAll(file, data, static_cast<uint32_t>(size));
  FileClose(file);
  return ok;
}

std::string ReadWholeFile(const std::u16string& path) {
  FileHandle file = FileOpen(path.c_str(), kAccessRead, kShareReadWrite, kOpenExisting);
  if (!file) return std::string();
  std::string bytes;
  char buffer[65536];
  uint32_t done = 0;
  while (FileRead(file, buffer, sizeof buffer, &done) && done > 0) bytes.append(buffer, done);
  FileClose(file);
  return bytes;
}

}  // namespace fuzz
