#pragma once
// Starting another program from a test and waiting for it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gui_test {

constexpr int kProgramExitWaitMs = 60000;

// One run of a program; the handles are closed with it, and a program still running at the
// end of a test is ended.
class ProgramRun {
 public:
  ProgramRun(const std::u16string& program, const std::u16string& arguments, const std::u16string& folder = u"") {
    std::u16string line = u"\"" + program + u"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::vector<wchar_t> buffer(Wide(line), Wide(line) + line.size() + 1);
    started_ = CreateProcessW(Wide(program), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              folder.empty() ? nullptr : Wide(folder), &startup, &info_) != FALSE;
  }
  ~ProgramRun() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      ADD_FAILURE() << "the program was still running";
      TerminateProcess(info_.hProcess, 99);
      WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  bool started() const { return started_; }
  DWORD thread() const { return info_.dwThreadId; }
  DWORD process() const { return info_.dwProcessId; }
  HANDLE process_handle() const { return info_.hProcess; }
  // The exit code, or STILL_ACTIVE when the program did not end in time.
  DWORD WaitForExit(int timeoutMs = kProgramExitWaitMs) {
    if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

 private:
  static const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

}  // namespace gui_test
