/*
 * Gives tests real files to work on: a temporary folder that lives as long as its object,
 * whole-file writes and reads, sparse files and repeatable pseudo-random bytes. A test builds its
 * paths from the folder object, fills them with the write helpers and leaves the clean-up to the
 * destructor, which deletes the tree and clears read-only flags on the way. The functions at the
 * end hide platform differences, so a test can skip a rule or pick a path without its own
 * conditional code.
 */
#include "tests/test_support.h"

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/random.h"

namespace test_support {

using namespace platform;

ScratchFolder::ScratchFolder() {
  static std::atomic<int> counter{0};
  uint32_t nonce = 0;
  FillSecureRandom(&nonce, sizeof nonce);
  // The random number keeps test processes running at the same time apart, and the counter keeps
  // folders within one process apart. Two fixtures sharing a name would delete each other's files.
  std::string name = "zelvor-test-" + std::to_string(nonce) + "-" + std::to_string(counter++);
  m_path = JoinPath(platform::TempFolder(), Utf8ToUtf16(name));
  CreateFolder(m_path);
}

ScratchFolder::~ScratchFolder() { DeleteTree(m_path); }

std::u16string ScratchFolder::File(const std::u16string& name) const { return JoinPath(m_path, name); }

void DeleteTree(const std::u16string& path) {
  std::vector<std::u16string> names;
  if (IsFolder(path) && ListFolder(path, &names)) {
    // Children go before their folder, because the system removes only empty folders.
    for (const auto& name : names) DeleteTree(JoinPath(path, name));
    RemoveFolder(path);
    return;
  }
  // Windows refuses to delete a read-only file, so the flag goes first. A test that fails halfway
  // may leave files locked.
  SetReadOnly(path, false);
  DeleteFileAt(path);
}

bool WriteBytes(const std::u16string& path, const std::string& bytes) {
  FileHandle file = FileOpen(path.c_str(), kAccessWrite, kShareNone, kCreateAlways);
  if (!file) return false;
  bool ok = FileWriteAll(file, bytes.data(), static_cast<uint32_t>(bytes.size()));
  FileClose(file);
  return ok;
}

std::string ReadBytes(const std::u16string& path) {
  FileHandle file = FileOpen(path.c_str(), kAccessRead, kShareRead, kOpenExisting);
  if (!file) return std::string();
  std::string bytes;
  char buffer[65536];
  // Reading ends at zero bytes, which is the end of the file, or at a failed read; in both cases
  // the bytes gathered so far are returned.
  uint32_t done = 0;
  while (FileRead(file, buffer, sizeof buffer, &done) && done > 0) bytes.append(buffer, done);
  FileClose(file);
  return bytes;
}

bool MakeSparseFile(const std::u16string& path, uint64_t size, const std::string& tail) {
  FileHandle file = FileOpen(path.c_str(), kAccessReadWrite, kShareNone, kCreateAlways);
  if (!file) return false;
  // Writing starts so that the tail ends exactly at size: size 100 with a 4-byte tail seeks to 96.
  // The tail must not be longer than size, since the subtraction is unsigned.
  bool ok = FileSeek(file, static_cast<int64_t>(size - tail.size()), kSeekBegin) &&
            FileWriteAll(file, tail.data(), static_cast<uint32_t>(tail.size()));
  FileClose(file);
  return ok;
}

std::string PatternBytes(size_t length, uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(length, '\0');
  // The standard fixes the sequence of mt19937, so a seed gives the same bytes on every platform.
  // The low 8 bits of each 32-bit step are kept.
  for (auto& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

std::string Hex(const void* bytes, size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    uint8_t byte = static_cast<const uint8_t*>(bytes)[i];
    // High half first: 0xA5 becomes "a5".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

}  // namespace test_support

#ifdef _WIN32
#include <windows.h>
#endif

namespace test_support {

bool RunningUnderWine() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Wine's ntdll exports this function and the one in Windows does not.
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
  return false;
#endif
}

std::u16string FullDevicePath() {
#ifdef _WIN32
  // Wine maps drive Z: to the Unix root by default.
  return u"Z:\\dev\\full";
#else
  return u"/dev/full";
#endif
}

std::u16string ShortAliasName(const std::u16string& path) {
#ifdef _WIN32
  wchar_t shortPath[1024];
  DWORD n = GetShortPathNameW(reinterpret_cast<const wchar_t*>(path.c_str()), shortPath, 1024);
  // On success n is the length without the terminator; when the buffer is too small it is the size
  // needed, and the buffer holds no usable name.
  if (n == 0 || n >= 1024) return std::u16string();
  std::u16string name = platform::FileNamePart(reinterpret_cast<const char16_t*>(shortPath));
  return name == platform::FileNamePart(path) ? std::u16string() : name;
#else
  (void)path;
  return std::u16string();
#endif
}

}  // namespace test_support
