// zelvor.exe play end to end: a stand-in player (play_fetcher.exe) registered in this prefix as
// the program that opens .mp4 fetches the link it is started with, and the bytes it got are
// compared with the plain file; the password is typed into the program's dialog from here.
// Without any player or browser, the test fetches the link shown in the window itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/play/play_messages.h"
#include "app/resources/play_resource.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"
#include "tests/win32/clipboard_list.h"
#include "tests/win32/dialog_driver.h"
#include "tests/win32/http_fetch.h"
#include "tests/win32/program_run.h"
#include "tests/win32/zelvor_exe_paths.h"

namespace {

using namespace gui_test;
using test_support::ReadBytes;

const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
std::u16string U(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

// The default value of an HKCR key, or nothing; and setting or deleting it.
bool ReadDefault(const wchar_t* path, std::wstring* value) {
  wchar_t text[1024] = {};
  DWORD bytes = sizeof(text) - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CLASSES_ROOT, path, nullptr, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS)
    return false;
  *value = text;
  return true;
}
void WriteDefault(const wchar_t* path, const std::wstring& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// A key of HKCR moved aside for a test (copied under HKCU, then deleted) and put back after it.
class HiddenClassKey {
 public:
  explicit HiddenClassKey(const wchar_t* name)
      : m_name(name), m_saved(std::wstring(L"Software\\ZelvorTestSaved\\") + name) {
    HKEY key = nullptr, saved = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, name, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, m_saved.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &saved,
                        nullptr) == ERROR_SUCCESS) {
      m_hidden = RegCopyTreeW(key, nullptr, saved) == ERROR_SUCCESS &&
                 RegDeleteTreeW(HKEY_CLASSES_ROOT, name) == ERROR_SUCCESS;
      RegCloseKey(saved);
    }
    RegCloseKey(key);
    EXPECT_TRUE(m_hidden) << "HKCR\\" << Utf8(U(name)) << " could not be moved aside";
  }
  ~HiddenClassKey() {
    HKEY key = nullptr, saved = nullptr;
    if (!m_hidden || RegOpenKeyExW(HKEY_CURRENT_USER, m_saved.c_str(), 0, KEY_READ, &saved) != ERROR_SUCCESS) return;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, m_name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
      EXPECT_EQ(RegCopyTreeW(saved, nullptr, key), ERROR_SUCCESS) << "HKCR\\" << Utf8(U(m_name.c_str()));
      RegCloseKey(key);
    }
    RegCloseKey(saved);
    RegDeleteTreeW(HKEY_CURRENT_USER, m_saved.c_str());
  }

 private:
  std::wstring m_name, m_saved;
  bool m_hidden = false;
};

class ZelvorPlay : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileW(kZelvorExe, W(program), FALSE));
    // The stand-in opens .mp4 in this prefix; what was there comes back afterwards.
    hadMp4 = ReadDefault(L".mp4", &oldMp4);
    WriteDefault(L".mp4", L"ZelvorTestPlayer");
    std::wstring fetcher = kPlayFetcherExe;
    for (wchar_t& c : fetcher)
      if (c == L'/') c = L'\\';
    WriteDefault(L"ZelvorTestPlayer\\shell\\open\\command", L"\"" + fetcher + L"\" --from-file \"%1\"");
    SetEnvironmentVariableW(L"ZELVOR_TEST_FETCH_REPORT", W(report));
    ASSERT_TRUE(test_support::MakeContainer(container, u"短片 1.mp4", plain, u"right pw"));
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"ZelvorTestPlayer");
    if (hadMp4)
      WriteDefault(L".mp4", oldMp4);
    else
      RegDeleteTreeW(HKEY_CLASSES_ROOT, L".mp4");
    SetEnvironmentVariableW(L"ZELVOR_TEST_FETCH_REPORT", nullptr);
    SetEnvironmentVariableW(L"ZELVOR_PLAY_IDLE_SECONDS", nullptr);
  }

  // Types a wrong password, reads the refusal, then the right one.
  void Unlock(DWORD thread) {
    HWND dialog = WaitForDialog(thread, u"ZelVOR");
    ASSERT_TRUE(dialog) << "no password dialog";
    EXPECT_NE(EditText(dialog, IDC_PLAY_FILE_NAME).find(u"1.zlv"), std::u16string::npos);
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, IDC_PLAY_PASSWORD), GWL_STYLE) & ES_PASSWORD);
    SetItemText(dialog, IDC_PLAY_PASSWORD, u"wrong");
    Click(dialog, IDOK);
    MessageBoxSeen refused = AnswerMessageBox(thread, dialog, IDOK);
    EXPECT_FALSE(refused.text.empty());
    ASSERT_TRUE(IsWindowVisible(dialog)) << "a wrong password ended the dialog";
    SetItemText(dialog, IDC_PLAY_PASSWORD, u"right pw");
    Click(dialog, IDOK);
  }

  // Types the right password once asked and waits for the serving window; null when it did not come.
  HWND Serving(DWORD thread) {
    HWND dialog = WaitForDialog(thread, u"ZelVOR");
    if (!dialog) return nullptr;
    SetItemText(dialog, IDC_PLAY_PASSWORD, u"right pw");
    Click(dialog, IDOK);
    return WaitForDialog(thread, u"正在播放");
  }

  test_support::ScratchFolder scratch;
  const std::u16string program = scratch.File(u"zelvor.exe");
  const std::u16string container = scratch.File(u"影片 1.zlv");
  const std::u16string report = scratch.File(u"fetched.txt");
  const std::string plain = test_support::PatternBytes(700001, 11);
  bool hadMp4 = false;
  std::wstring oldMp4;
};

// The fetcher's report once it is written, else empty.
std::string WaitForReport(const std::u16string& report) {
  std::string text;
  WaitUntil([&] { return !(text = ReadBytes(report)).empty(); }, 90000);
  return text;
}

TEST_F(ZelvorPlay, ThePlayerGetsThePlainBytesAndServingEndsAfterItHasGone) {
  SetEnvironmentVariableW(L"ZELVOR_PLAY_IDLE_SECONDS", L"2");
  ProgramRun run(program, u"play -file \"" + container + u"\"");
  ASSERT_TRUE(run.started());
  Unlock(run.thread());
  HWND playing = WaitForDialog(run.thread(), u"正在播放");
  ASSERT_TRUE(playing) << "no serving window";
  std::u16string link = EditText(playing, IDC_PLAY_LINK);
  EXPECT_EQ(link.find(u"http://127.0.0.1:"), 0u) << Utf8(link);
  EXPECT_NE(link.find(u"/%E7%9F%AD%E7%89%87%201.mp4"), std::u16string::npos) << Utf8(link);

  std::string text = WaitForReport(report);
  ASSERT_FALSE(text.empty()) << "the stand-in player wrote no report";
  std::istringstream lines(text);
  std::string kind, first, status, got;
  lines >> kind >> first;
  EXPECT_EQ(U(std::wstring(first.begin(), first.end()).c_str()), link) << "the player was given another link";
  // The token: 32 hex digits between the port and the name.
  size_t tokenStart = link.find(u'/', 17) + 1;
  EXPECT_EQ(link.find(u'/', tokenStart) - tokenStart, 32u) << Utf8(link);
  lines >> kind >> status >> got;
  EXPECT_EQ(kind + " " + status + " " + got, "head 200 " + std::to_string(plain.size()));
  lines >> kind >> status >> got;
  EXPECT_EQ(kind + " " + status + " " + got, "whole 200 " + std::to_string(plain.size()));
  EXPECT_TRUE(ReadBytes(report + u".whole") == plain) << "the whole file differs";
  for (int i = 0; lines >> kind >> first >> status >> got; ++i) {
    SCOPED_TRACE(first);
    ASSERT_EQ(kind, "range");
    EXPECT_EQ(status, "206");
    std::string bounds = first.substr(6);  // after "bytes="
    size_t dash = bounds.find('-');
    uint64_t from, to;
    if (dash == 0) {
      from = plain.size() - std::stoull(bounds.substr(1));
      to = plain.size() - 1;
    } else {
      from = std::stoull(bounds.substr(0, dash));
      to = dash + 1 == bounds.size() ? plain.size() - 1
                                     : std::min<uint64_t>(std::stoull(bounds.substr(dash + 1)), plain.size() - 1);
    }
    EXPECT_TRUE(ReadBytes(report + u".range" + platform::Utf8ToUtf16(std::to_string(i))) ==
                plain.substr(from, to - from + 1));
  }
  // The stand-in has ended: within the idle time serving stops and the program ends.
  EXPECT_EQ(run.WaitForExit(), 0u) << "zelvor.exe play did not end after the player had gone";
}

TEST_F(ZelvorPlay, StopEndsItAtOnceAndCancelEndsQuietly) {
  {
    ProgramRun run(program, u"play -path \"" + scratch.path() + u"\" -file \"影片 1.zlv\"");
    ASSERT_TRUE(run.started());
    HWND playing = Serving(run.thread());
    ASSERT_TRUE(playing);
    ASSERT_FALSE(WaitForReport(report).empty());
    // The player has gone, but the idle time is half a minute: only 停止 ends it now.
    Click(playing, IDC_PLAY_STOP);
    EXPECT_EQ(run.WaitForExit(10000 * 3), 0u) << "停止 did not end zelvor.exe play";
  }
  {
    ProgramRun run(program, u"play -file \"" + container + u"\"");
    ASSERT_TRUE(run.started());
    HWND dialog = WaitForDialog(run.thread(), u"ZelVOR");
    ASSERT_TRUE(dialog);
    Click(dialog, IDCANCEL);
    EXPECT_EQ(run.WaitForExit(), 0u);
  }
}

// Two containers from the clipboard list under one password: asked once, served together, and
// the player gets a playlist of both links in the list's order.
TEST_F(ZelvorPlay, SeveralContainersGoToThePlayerAsAPlaylist) {
  SetEnvironmentVariableW(L"ZELVOR_PLAY_IDLE_SECONDS", L"2");
  ASSERT_TRUE(test_support::MakeContainer(scratch.File(u"2.zlv"), u"second.mp4", "tiny", u"right pw"));
  ASSERT_TRUE(PutClipboardList({u"2.zlv", u"影片 1.zlv"}));

  ProgramRun run(program, u"play -path \"" + scratch.path() + u"\" -clip");
  ASSERT_TRUE(run.started());
  HWND playing = Serving(run.thread());
  ASSERT_TRUE(playing) << "asked twice, or no serving window";
  EXPECT_EQ(SendDlgItemMessageW(playing, IDC_PLAY_NAMES, LB_GETCOUNT, 0, 0), 2);
  std::u16string link = EditText(playing, IDC_PLAY_LINK);
  ASSERT_FALSE(WaitForReport(report).empty());
  std::string playlist = ReadBytes(report + u".whole");
  std::string base = Utf8(link.substr(0, link.rfind(u'/') + 1));
  EXPECT_EQ(Utf8(link.substr(link.rfind(u'/') + 1)), "playlist.m3u");
  size_t second = playlist.find(base + "second.mp4\r\n");
  size_t first = playlist.find(base + "%E7%9F%AD%E7%89%87%201.mp4\r\n");
  EXPECT_EQ(playlist.find("#EXTM3U\r\n"), 0u) << playlist;
  EXPECT_NE(second, std::string::npos) << playlist;
  EXPECT_NE(first, std::string::npos) << playlist;
  EXPECT_LT(second, first) << "not in the list's order";
  EXPECT_EQ(run.WaitForExit(), 0u);
}

// No program for the type and no browser: the window says to paste the link, which serves.
class ZelvorPlayWithoutPlayer : public ZelvorPlay {
 protected:
  void SetUp() override {
    ZelvorPlay::SetUp();
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".mp4");  // put back as it was by ZelvorPlay
    browser = std::make_unique<HiddenClassKey>(L"http");
  }
  std::unique_ptr<HiddenClassKey> browser;
};

// What the link gives now: the status, and the body of a 200.
HttpAnswer Get(const std::u16string& link) {
  HttpAnswer answer;
  CHttpLink(W(link)).Fetch(L"GET", L"", &answer);
  return answer;
}

TEST_F(ZelvorPlayWithoutPlayer, TheWindowShowsTheLinkToPasteAndItServes) {
  ProgramRun run(program, u"play -file \"" + container + u"\"");
  ASSERT_TRUE(run.started());
  HWND playing = Serving(run.thread());
  ASSERT_TRUE(playing) << "no serving window";
  EXPECT_EQ(ItemText(playing, IDC_PLAY_NOTE), kNoPlayer);
  std::u16string link = EditText(playing, IDC_PLAY_LINK);
  HttpAnswer answer = Get(link);
  EXPECT_EQ(answer.status, 200u) << Utf8(link);
  EXPECT_TRUE(answer.body == plain) << "the link gave " << answer.body.size() << " other bytes";
  EXPECT_TRUE(ReadBytes(report).empty()) << "a player was started after all";
  Click(playing, IDC_PLAY_STOP);
  EXPECT_EQ(run.WaitForExit(), 0u);
}

// Rewrites target in place with the bytes of source, as a program outside Wine does: Wine's own
// calls are refused while zelvor.exe holds the container without sharing it for writing.
void RewriteFromOutside(const std::u16string& source, const std::u16string& target) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  ASSERT_TRUE(toUnix) << "not under Wine";
  std::wstring line = L"/bin/cp";
  for (const std::u16string& path : {source, target}) {
    char* unixName = toUnix(W(path));
    ASSERT_TRUE(unixName);
    wchar_t wide[MAX_PATH * 4] = {};
    MultiByteToWideChar(CP_UTF8, 0, unixName, -1, wide, MAX_PATH * 4);
    HeapFree(GetProcessHeap(), 0, unixName);
    line += L" \"" + std::wstring(wide) + L"\"";
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);  // Wine does not follow a Unix program: its work is watched instead
  const std::string wanted = ReadBytes(source);
  ASSERT_TRUE(WaitUntil([&] { return ReadBytes(target) == wanted; }, 30000)) << "the container was not rewritten";
}

// Rewritten in place while served, the container is looked at anew on the next request: another
// container of the same password is not found (never served as bytes of neither), and the one
// written back is served whole again under a new entity tag.
TEST_F(ZelvorPlayWithoutPlayer, AContainerRewrittenWhileServedIsNeverServedAsOtherBytes) {
  const std::u16string kept = scratch.File(u"kept.zlv"), other = scratch.File(u"other.zlv");
  ASSERT_TRUE(CopyFileW(W(container), W(kept), TRUE));
  ASSERT_TRUE(test_support::MakeContainer(other, u"短片 1.mp4", test_support::PatternBytes(plain.size(), 12),
                                          u"right pw"));
  ASSERT_EQ(ReadBytes(other).size(), ReadBytes(container).size());
  ProgramRun run(program, u"play -file \"" + container + u"\"");
  ASSERT_TRUE(run.started());
  HWND playing = Serving(run.thread());
  ASSERT_TRUE(playing) << "no serving window";
  std::u16string link = EditText(playing, IDC_PLAY_LINK);
  HttpAnswer first = Get(link);
  ASSERT_EQ(first.status, 200u);
  EXPECT_TRUE(first.body == plain);

  ASSERT_NO_FATAL_FAILURE(RewriteFromOutside(other, container));
  EXPECT_EQ(Get(link).status, 404u) << "another container in place of the served one";
  ASSERT_NO_FATAL_FAILURE(RewriteFromOutside(kept, container));
  HttpAnswer again = Get(link);
  EXPECT_EQ(again.status, 200u);
  EXPECT_TRUE(again.body == plain) << "the container written back is served with other bytes";
  EXPECT_NE(again.etag, first.etag) << "the container written back kept its entity tag";
  Click(playing, IDC_PLAY_STOP);
  EXPECT_EQ(run.WaitForExit(), 0u);
}

TEST_F(ZelvorPlay, NotAContainerIsSaidInWords) {
  const std::u16string plainFile = scratch.File(u"plain.zlv");
  ASSERT_TRUE(test_support::WriteBytes(plainFile, "not a container at all, just some bytes"));
  ProgramRun run(program, u"play -file \"" + plainFile + u"\"");
  ASSERT_TRUE(run.started());
  HWND box = WaitForDialog(run.thread());
  ASSERT_TRUE(box);
  MessageBoxSeen seen = ReadMessageBox(box);
  EXPECT_NE(seen.text.find(u"不是有效的加密文件"), std::u16string::npos) << Utf8(seen.text);
  Click(box, IDOK);
  EXPECT_EQ(run.WaitForExit(), 0u) << "more than the one message, or no end";
}

}  // namespace
