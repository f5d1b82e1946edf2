#pragma once
// Fixtures shared by the tests: a throwaway folder, whole-file reads and writes, hex.
#include <cstdint>
#include <string>

namespace test_support {

// A fresh folder under the system's temporary folder, deleted with everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::u16string& path() const { return m_path; }
  std::u16string File(const std::u16string& name) const;

 private:
  std::u16string m_path;
};

bool WriteBytes(const std::u16string& path, const std::string& bytes);
std::string ReadBytes(const std::u16string& path);  // empty when the file cannot be read
// Makes a sparse file of the given size whose last bytes are tail.
bool MakeSparseFile(const std::u16string& path, uint64_t size, const std::string& tail);
std::string PatternBytes(size_t length, uint32_t seed);  // deterministic, not all zero
std::string Hex(const void* bytes, size_t length);
inline std::string Hex(const std::string& bytes) { return Hex(bytes.data(), bytes.size()); }
void DeleteTree(const std::u16string& path);

}  // namespace test_support

namespace test_support {

// True under Wine, where some Windows rules (the read-only attribute for root) do not hold.
bool RunningUnderWine();
// A path whose writes fail with a full disk: /dev/full, seen from Windows programs under Wine too.
std::u16string FullDevicePath();
// The 8.3 short alias of an existing file's name (Windows and Wine make one for a long name);
// empty where the system makes none.
std::u16string ShortAliasName(const std::u16string& path);

}  // namespace test_support
