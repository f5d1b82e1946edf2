#pragma once
// A small tmpfs mounted for one test, so that a disk really runs full. Mounting needs root and
// the right to mount; where that is missing, mounted() is false and the test skips.
#include <cstdint>
#include <string>

namespace test_support {

class SmallDisk {
 public:
  explicit SmallDisk(uint32_t kilobytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return m_mounted; }
  // The mounted folder as this program names it.
  const std::u16string& path() const { return m_path; }

 private:
  std::string m_unixPath;
  std::u16string m_path;
  bool m_mounted = false;
};

// Runs a command in the Unix shell and returns once done; false when it failed or could not run.
// Under Wine the shell runs beside the Windows program, which sees its files through drive Z:.
bool RunUnixShell(const std::string& command);
// How this program names a Unix path.
std::u16string ProgramPathOf(const std::string& unixPath);

}  // namespace test_support
