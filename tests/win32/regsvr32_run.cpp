/*
 * Starts regsvr32.exe through the shell with its window hidden, waits on the process handle and
 * hands back the exit code.
 */
#include "tests/win32/regsvr32_run.h"

#include <windows.h>
#include <shellapi.h>

namespace gui_test {

int RunRegsvr32(const std::u16string& parameters) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  // Without SEE_MASK_NOCLOSEPROCESS the shell leaves hProcess null, and there would be nothing to
  // wait on.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = L"regsvr32.exe";
  info.lpParameters = reinterpret_cast<const wchar_t*>(parameters.c_str());
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info) || info.hProcess == nullptr) return -1;
  WaitForSingleObject(info.hProcess, 60000);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  return static_cast<int>(code);
}

}  // namespace gui_test
