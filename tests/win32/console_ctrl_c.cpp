// Runs a console program and gives it Ctrl+C the way Windows does once the file TRIGGER appears:
//   console_ctrl_c.exe TRIGGER PROGRAM [ARG...]
// Windows delivers Ctrl+C on a thread it starts in the program at CtrlRoutine. Under Wine, Ctrl+C
// from a terminal is a SIGINT instead, and Wine's handler of it starts that thread from inside
// the signal handler, which now and then hangs the process in Wine's own code: a script that
// needs Ctrl+C at many moments runs the program through this instead. The program's output goes
// where this one's goes, and its exit status is this one's.
#include <windows.h>

#include <cstdio>
#include <string>

#include "cli/player_choice.h"
#include "tests/win32/console_event.h"

namespace {

HANDLE InheritableStdHandle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle && handle != INVALID_HANDLE_VALUE) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fputs("usage: console_ctrl_c TRIGGER PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  const wchar_t* trigger = argv[1];
  std::u16string line;
  for (int i = 2; i < argc; ++i)
    line += (i > 2 ? u" " : u"") + QuoteWindowsArgument(reinterpret_cast<const char16_t*>(argv[i]));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = InheritableStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = InheritableStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = InheritableStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child = {};
  if (!CreateProcessW(argv[2], reinterpret_cast<wchar_t*>(line.data()), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
    std::fprintf(stderr, "console_ctrl_c: cannot start %ls: error %lu\n", argv[2], GetLastError());
    return 2;
  }
  CloseHandle(child.hThread);
  bool sent = false;
  while (WaitForSingleObject(child.hProcess, 5) == WAIT_TIMEOUT) {
    if (sent || GetFileAttributesW(trigger) == INVALID_FILE_ATTRIBUTES) continue;
    sent = true;
    HANDLE thread = SendConsoleEvent(child.hProcess, CTRL_C_EVENT);
    if (!thread) {
      std::fprintf(stderr, "console_ctrl_c: Ctrl+C not delivered: error %lu\n", GetLastError());
      continue;
    }
    CloseHandle(thread);
  }
  DWORD status = 1;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  return static_cast<int>(status);
}
