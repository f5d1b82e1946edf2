// Runs a console program and gives it Ctrl+C the way Windows does once the file TRIGGER appears:
//   console_ctrl_c.exe TRIGGER PROGRAM [ARG...]
// Windows delivers Ctrl+C on a thread it starts in the program at CtrlRoutine. Under Wine, Ctrl+C
// from a terminal is a SIGINT instead, and Wine's handler of it starts that thread from inside
// the signal handler, which now and then hangs the process in Wine's own code: a script that
// needs Ctrl+C at many moments runs the program through this instead. The program's output goes
// where this one's goes, and its exit status is this one's, or kNotDelivered (below).
#include <windows.h>

#include <cstdio>
#include <string>

#include "cli/player_choice.h"
#include "tests/win32/console_event.h"

namespace {

// Under Wine, CreateRemoteThread asks the target process to make the thread itself. When none of
// its threads is waiting on the Wine server, Wine makes one of them do it from inside a signal
// handler (SIGUSR1), at whatever it was doing; in the middle of a malloc of Wine's own Unix side
// (a start-up loading DLLs does many) that breaks the Unix heap ("Fatal glibc error: malloc
// assertion failure"), and the target then waits on a futex for ever while CreateRemoteThread never
// returns. The thread was never made, so none of the program's handlers ran: this ends the program
// and says so with its own exit status, one no zlv run gives.
constexpr DWORD kDeliveryDeadlineMs = 30000;
constexpr int kNotDelivered = 125;

// The one delivery of a run; static, since a delivery that never returns keeps using it.
struct Delivery {
  HANDLE process = nullptr;
  HANDLE thread = nullptr;  // the Ctrl+C thread started in the process, or nullptr
  DWORD error = 0;
} g_delivery;

DWORD WINAPI Deliver(void*) {
  g_delivery.thread = SendConsoleEvent(g_delivery.process, CTRL_C_EVENT);
  if (!g_delivery.thread) g_delivery.error = GetLastError();
  return 0;
}

// Whether CreateRemoteThread came back within the deadline; a failure it gave is said on stderr.
bool DeliverCtrlC(HANDLE process) {
  g_delivery.process = process;
  HANDLE deliverer = CreateThread(nullptr, 0, Deliver, nullptr, 0, nullptr);
  if (!deliverer) {
    std::fprintf(stderr, "console_ctrl_c: cannot start the delivering thread: error %lu\n", GetLastError());
    return true;
  }
  bool returned = WaitForSingleObject(deliverer, kDeliveryDeadlineMs) == WAIT_OBJECT_0;
  CloseHandle(deliverer);
  if (!returned) return false;
  if (g_delivery.thread) CloseHandle(g_delivery.thread);
  else std::fprintf(stderr, "console_ctrl_c: Ctrl+C not delivered: error %lu\n", g_delivery.error);
  return true;
}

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
    if (DeliverCtrlC(child.hProcess)) continue;
    std::fprintf(stderr,
                 "console_ctrl_c: Wine did not start the Ctrl+C thread in %ls within %lu s (CreateRemoteThread never "
                 "returned): the program is ended\n",
                 argv[2], kDeliveryDeadlineMs / 1000);
    TerminateProcess(child.hProcess, kNotDelivered);
    WaitForSingleObject(child.hProcess, kDeliveryDeadlineMs);
    return kNotDelivered;
  }
  DWORD status = 1;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  return static_cast<int>(status);
}
