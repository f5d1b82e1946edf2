// zlv.exe ended from outside the way Windows ends a console program: the console's close, logoff
// and shutdown events arrive on a thread the system starts in the program at CtrlRoutine, and
// the program is ended as soon as that thread's handlers return. So the handler must hold the
// thread until the current output is removed; what it leaves is what the user is left with.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/test_support.h"
#include "tests/win32/console_event.h"
#include "tests/win32/dialog_driver.h"
#include "tests/win32/program_run.h"
#include "tests/win32/zelvor_exe_paths.h"

namespace {

using gui_test::ProgramRun;
using platform::PathExists;

// Long enough that no machine finishes it while the test waits (a sparse file takes no room).
constexpr uint64_t kLongSource = 64ull << 30;
constexpr DWORD kHandlerWaitMs = 30000;

TEST(ZlvConsoleEvents, CloseLogoffAndShutdownRemoveTheCurrentOutputBeforeTheHandlerReturns) {
  const struct {
    DWORD event;
    const char* name;
  } events[] = {{CTRL_CLOSE_EVENT, "close"}, {CTRL_LOGOFF_EVENT, "logoff"}, {CTRL_SHUTDOWN_EVENT, "shutdown"}};
  for (const auto& e : events) {
    SCOPED_TRACE(e.name);
    test_support::ScratchFolder scratch;
    const std::u16string source = scratch.File(u"big.avi"), out = scratch.File(u"out");
    ASSERT_TRUE(test_support::MakeSparseFile(source, kLongSource, "tail"));
    ASSERT_TRUE(test_support::WriteBytes(scratch.File(u"pw.txt"), "pw\n"));
    ASSERT_TRUE(platform::CreateFolder(out));

    ProgramRun zlv(reinterpret_cast<const char16_t*>(kZlvExe), u"encrypt -q --password-file pw.txt -o out big.avi",
                   scratch.path());
    ASSERT_TRUE(zlv.started());
    const std::u16string partial = platform::JoinPath(out, u"big.avi.zlv.partial");
    gui_test::WaitUntil([&] { return PathExists(partial) || zlv.WaitForExit(0) != STILL_ACTIVE; }, 60000);
    ASSERT_TRUE(PathExists(partial)) << "the job never started";

    HANDLE thread = SendConsoleEvent(zlv.process_handle(), e.event);
    ASSERT_TRUE(thread) << "error " << GetLastError();
    DWORD started = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(thread, kHandlerWaitMs), WAIT_OBJECT_0) << "the handler never returned";
    DWORD held = GetTickCount() - started;
    CloseHandle(thread);
    // Here Windows would end the program.
    EXPECT_FALSE(PathExists(partial)) << "the handler returned after " << held << " ms, before the clean-up";
    EXPECT_FALSE(PathExists(platform::JoinPath(out, u"big.avi.zlv")));

    EXPECT_EQ(zlv.WaitForExit(), 130u);
    uint64_t size = 0;
    EXPECT_TRUE(platform::GetFileSizeAt(source, &size));
    EXPECT_EQ(size, kLongSource) << "the source changed";
  }
}

}  // namespace
