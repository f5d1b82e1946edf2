// zelvor.exe play where no port can be opened: CTest runs this program through
// tools/wine-run-one-port, in a network namespace where the system has a single port to give for
// any free one, and the test takes it first. The program's own listener then fails as it would
// on a machine without a free port: the user is told so in words, and the program ends.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/play/play_messages.h"
#include "app/resources/play_resource.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"
#include "tests/win32/dialog_driver.h"
#include "tests/win32/program_run.h"
#include "tests/win32/zelvor_exe_paths.h"

namespace {

using namespace gui_test;

// A socket bound to any free port of 127.0.0.1, or INVALID_SOCKET.
SOCKET BindAnyPort() {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (s != INVALID_SOCKET && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

TEST(ZelvorPlayWithoutAPort, ThePortThatCannotBeOpenedIsSaidInWords) {
  wchar_t where[32] = {};
  if (GetEnvironmentVariableW(L"ZELVOR_ONE_PORT", where, 32) && std::wstring(where) == L"unavailable")
    GTEST_SKIP() << "no network namespace could be made here (unshare --net needs root)";
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  SOCKET taken = BindAnyPort();
  ASSERT_NE(taken, INVALID_SOCKET) << "no port at all";
  SOCKET second = BindAnyPort();
  if (second != INVALID_SOCKET) closesocket(second);
  ASSERT_EQ(second, INVALID_SOCKET) << "a second port was free: not run through tools/wine-run-one-port";

  test_support::ScratchFolder scratch;
  const std::u16string container = scratch.File(u"1.zlv");
  ASSERT_TRUE(test_support::MakeContainer(container, u"a.mp4", "some bytes", u"pw"));
  ProgramRun run(reinterpret_cast<const char16_t*>(kZelvorExe), u"play -file \"" + container + u"\"");
  ASSERT_TRUE(run.started());
  HWND dialog = WaitForDialog(run.thread(), u"ZelVOR");
  ASSERT_TRUE(dialog) << "no password dialog";
  SetItemText(dialog, IDC_PLAY_PASSWORD, u"pw");
  Click(dialog, IDOK);
  HWND box = WaitForDialogOver(run.thread(), dialog);
  ASSERT_TRUE(box) << "no message";
  MessageBoxSeen seen = ReadMessageBox(box);
  EXPECT_EQ(seen.text.find(kCannotListen), 0u) << Utf8(seen.text);
  EXPECT_GT(seen.text.size(), std::char_traits<char16_t>::length(kCannotListen)) << "no reason given";
  Click(box, IDOK);
  EXPECT_EQ(run.WaitForExit(), 0u) << "more than the one message, or no end";
  closesocket(taken);
  WSACleanup();
}

}  // namespace
