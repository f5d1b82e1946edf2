#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/random.h"
#include "tests/batch/small_disk.h"

namespace test_support {

// Wine starts a Unix program beside the Windows one without a process handle to wait on, so the
// command leaves a marker file when it succeeded, and the marker is awaited.
bool RunUnixShell(const std::string& command) {
  uint32_t nonce = 0;
  platform::FillSecureRandom(&nonce, sizeof nonce);
  std::string marker = "/tmp/zelvor-shell-done-" + std::to_string(nonce);
  std::string line = "sh -c \"(" + command + ") && touch " + marker + "; touch " + marker + ".end\"";
  std::wstring wide(line.begin(), line.end());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(L"Z:\\bin\\sh", &wide[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);
  std::u16string end = ProgramPathOf(marker + ".end");
  for (int i = 0; i < 600 && !platform::PathExists(end); ++i) Sleep(50);  // a stuck shell: give up
  bool ok = platform::PathExists(ProgramPathOf(marker));
  platform::DeleteFileAt(ProgramPathOf(marker));
  platform::DeleteFileAt(end);
  return ok;
}

std::u16string ProgramPathOf(const std::string& unixPath) {
  std::u16string path = u"Z:" + platform::Utf8ToUtf16(unixPath);
  for (auto& c : path) if (c == u'/') c = u'\\';
  return path;
}

}  // namespace test_support
