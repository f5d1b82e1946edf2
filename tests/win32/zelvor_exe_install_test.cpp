// zelvor.exe install and uninstall, with stand-in DLLs beside it that record the registration
// calls regsvr32.exe makes on them, and the registry read back with the system's calls.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resources/play_resource.h"
#include "registration/registration_plan.h"
#include "gui/resources/resource.h"
#include "platform/path.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"
#include "tests/win32/dialog_driver.h"
#include "tests/win32/program_run.h"
#include "tests/win32/zelvor_exe_paths.h"

namespace {

using gui_test::Utf8;

// This is the parent of the UserChoice key, so deleting its tree takes that key along.
constexpr wchar_t kUserChoice[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.zlv";

// wchar_t has 16 bits on Windows, so both casts keep the units as they are. W borrows the string's
// buffer, and the string must outlive the pointer; U makes a copy.
const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
std::u16string U(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

// Every key and value under root\path, one line each, in a fixed order; empty when it is absent.
void DumpKey(HKEY key, const std::u16string& name, std::vector<std::string>* lines) {
  // The key gets a line of its own, so one without values or subkeys still shows in the dump.
  lines->push_back(Utf8(name));
  for (DWORD i = 0;; ++i) {
    wchar_t valueName[256];
    DWORD nameUnits = 256, type = 0;
    BYTE data[2048];
    // Two bytes are held back for the null written after the data, since the registry may hold a
    // string without one. Data of the full 2046 bytes puts that null in bytes 2046 and 2047.
    DWORD bytes = sizeof(data) - 2;
    if (RegEnumValueW(key, i, valueName, &nameUnits, nullptr, &type, data, &bytes) != ERROR_SUCCESS) break;
    data[bytes] = data[bytes + 1] = 0;
    // A default value has an empty name, so a string there reads like "Zelvor\shell\play [] 1
    // text", where 1 is REG_SZ.
    lines->push_back(Utf8(name) + " [" + Utf8(U(valueName)) + "] " + std::to_string(type) + " " +
                     Utf8(U(reinterpret_cast<wchar_t*>(data))));
  }
  for (DWORD i = 0;; ++i) {
    wchar_t subName[256];
    DWORD units = 256;
    if (RegEnumKeyExW(key, i, subName, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub = nullptr;
    if (RegOpenKeyExW(key, subName, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    // Depth first: the subkey's whole tree is listed before the next sibling, and the name grows
    // into the full path on the way down.
    DumpKey(sub, name + u"\\" + U(subName), lines);
    RegCloseKey(sub);
  }
}

// A key that cannot be opened gives no lines at all, while an existing empty key gives one.
std::vector<std::string> Dump(HKEY root, const wchar_t* path) {
  std::vector<std::string> lines;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return lines;
  DumpKey(key, U(path), &lines);
  RegCloseKey(key);
  return lines;
}

// What install and uninstall touch.
std::vector<std::string> Snapshot() {
  // The tests compare this list as a whole, so an unexpected key or value fails them as surely as
  // a missing one. With none of the three keys present it is empty.
  std::vector<std::string> lines = Dump(HKEY_CLASSES_ROOT, L"Zelvor");
  for (const auto& more : {Dump(HKEY_CLASSES_ROOT, L".zlv"), Dump(HKEY_CURRENT_USER, kUserChoice)}) {
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

std::u16string DefaultValue(const wchar_t* path) {
  wchar_t value[1024] = {};
  DWORD bytes = sizeof(value) - sizeof(wchar_t);
  // The null value name asks for the key's default value. A missing key, a missing value and a
  // value that is not REG_SZ all end in "(missing)".
  if (RegGetValueW(HKEY_CLASSES_ROOT, path, nullptr, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS) {
    return u"(missing)";
  }
  return U(value);
}

// Creates the key with any missing parents. A failed ASSERT leaves this function but not the test
// that called it.
void SetDefault(HKEY root, const wchar_t* path, const wchar_t* value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  // The size is in bytes and counts the null: "Zelvor" is (6 + 1) * 2 = 14.
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

std::u16string WindowsFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetWindowsDirectoryW(folder, MAX_PATH);
  return U(folder);
}

struct Call {
  std::string name, dll, folder, commandLine;
};

std::vector<Call> ReadCalls(const std::u16string& log) {
  std::vector<Call> calls;
  std::string text = test_support::ReadBytes(log);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // For a last line without a line end, end is npos, and substr takes what is left of the text.
    std::string line = text.substr(start, end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    std::vector<std::string> parts;
    // Splits at the first three bars and keeps the rest whole, because a command line may hold
    // bars itself: "A|B|C|d|e" gives A, B, C and "d|e". The fourth part is added together with the
    // third, which also ends the loop.
    for (size_t from = 0, bar; parts.size() < 3 && (bar = line.find('|', from)) != std::string::npos; from = bar + 1) {
      parts.push_back(line.substr(from, bar - from));
      if (parts.size() == 3) parts.push_back(line.substr(bar + 1));
    }
    // A line with fewer than three bars is passed over.
    if (parts.size() == 4) calls.push_back({parts[0], parts[1], parts[2], parts[3]});
  }
  return calls;
}

std::string Lower(std::string text) {
  // tolower needs the value of an unsigned char; the bytes of UTF-8 text beyond ASCII would
  // otherwise be negative where char is signed.
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test comes first, or the subtraction would wrap round for a text shorter than the
  // tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class Installer : public testing::Test {
 protected:
  void SetUp() override {
    // What an earlier registration left would spoil the exact comparisons. The results are not
    // checked, since the keys are usually absent.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Zelvor");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".zlv");
    RegDeleteTreeW(HKEY_CURRENT_USER, kUserChoice);
    ASSERT_TRUE(CreateDirectoryW(W(programFolder), nullptr));
    ASSERT_TRUE(CreateDirectoryW(W(otherFolder), nullptr));
    ASSERT_TRUE(CopyFileW(kZelvorExe, W(program), FALSE));
    // The same DLLs in the folder the program is started from must not be the ones registered.
    for (const auto& folder : {programFolder, otherFolder}) {
      for (const char16_t* name : {u"Tesmora.dll", u"ZelvorExtension.dll"}) {
        ASSERT_TRUE(CopyFileW(kStandInDll, W(folder + u"\\" + name), FALSE));
      }
    }
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Zelvor");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".zlv");
  }

  // Runs zelvor.exe with the verb from the other folder; it must end by itself, showing nothing.
  void RunVerb(const char16_t* verb) {
    // The tests create neither X nor y, so the verb has to do its work without them.
    gui_test::ProgramRun run(program, std::u16string(verb) + u" -path X -file y", otherFolder);
    ASSERT_TRUE(run.started());
    // On a timeout WaitForExit returns STILL_ACTIVE, which is not 0, so this one check covers both
    // a hang and a failed run.
    EXPECT_EQ(run.WaitForExit(), 0u) << "zelvor.exe " << Utf8(verb) << " did not end by itself";
  }

  // The order of these members matters: they are initialized from top to bottom, and each path is
  // built from the ones above it.
  test_support::ScratchFolder scratch;
  const std::u16string programFolder = scratch.File(u"程序 folder");
  const std::u16string otherFolder = scratch.File(u"elsewhere");
  const std::u16string program = programFolder + u"\\zelvor.exe";
  const std::u16string log = programFolder + u"\\registration.log";
};

TEST_F(Installer, InstallAndUninstall) {
  // Plants a choice of another program for install to remove. The expected list below has no line
  // for it, so a leftover would fail the comparison.
  SetDefault(HKEY_CURRENT_USER, (std::wstring(kUserChoice) + L"\\UserChoice").c_str(), L"someone else");
  RunVerb(u"install");

  std::vector<Call> calls = ReadCalls(log);
  // An ASSERT, because the loop below indexes both calls.
  ASSERT_EQ(calls.size(), 2u) << test_support::ReadBytes(log);
  const char* dlls[] = {"Tesmora.dll", "ZelvorExtension.dll"};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(calls[i].name, "DllRegisterServer");
    EXPECT_EQ(calls[i].dll, dlls[i]);
    // The program was started in the other folder, so this shows that regsvr32 was given the
    // program's folder as its current one.
    EXPECT_EQ(Lower(calls[i].folder), Lower(Utf8(programFolder)));
    // The DLL must be named by its full path, in quotes because the folder's name has a space.
    // Case is ignored, as Windows paths may come back in another case.
    EXPECT_TRUE(EndsWith(Lower(calls[i].commandLine), Lower(" \"" + Utf8(programFolder) + "\\" + dlls[i] + "\" /s")))
        << calls[i].commandLine;
    EXPECT_NE(Lower(calls[i].commandLine).find("\\system32\\regsvr32.exe"), std::string::npos) << calls[i].commandLine;
  }
  EXPECT_EQ(test_support::ReadBytes(otherFolder + u"\\registration.log"), "");

  const std::u16string player = GetMediaPlayerPath(WindowsFolder());
  // The drive letter is skipped, since it depends on the machine.
  EXPECT_EQ(player.substr(1), u":\\Program Files\\Windows Media Player\\wmplayer.exe");
  const std::vector<std::string> installed = {
      "Zelvor",
      "Zelvor\\DefaultIcon",
      "Zelvor\\DefaultIcon [] 1 " + Utf8(player) + ",-120",
      "Zelvor\\shell",
      "Zelvor\\shell\\open",
      "Zelvor\\shell\\open\\command",
      "Zelvor\\shell\\open\\command [] 1 \"" + Utf8(player) + "\" /Open \"%L\"",
      "Zelvor\\shell\\play",
      "Zelvor\\shell\\play [] 1 用默认播放器播放",
      "Zelvor\\shell\\play\\command",
      "Zelvor\\shell\\play\\command [] 1 \"" + Utf8(program) + "\" play -file \"%L\"",
  };
  EXPECT_EQ(Snapshot(), installed);
  EXPECT_EQ(DefaultValue(L"Zelvor\\shell\\open\\command"), u"\"" + player + u"\" /Open \"%L\"");

  RunVerb(u"install");
  // The log still holds the two calls of the first install.
  EXPECT_EQ(ReadCalls(log).size(), 4u);
  EXPECT_EQ(Snapshot(), installed) << "installing twice differs from installing once";

  // What the extension's own registration adds under the class and the extension goes too.
  SetDefault(HKEY_CLASSES_ROOT, L".zlv", L"Zelvor");
  SetDefault(HKEY_CLASSES_ROOT, L"Zelvor\\ShellEx\\ContextMenuHandlers\\{0}", L"");
  RunVerb(u"uninstall");
  calls = ReadCalls(log);
  ASSERT_EQ(calls.size(), 6u);
  // Calls 0 to 3 belong to the two installs, so uninstall's start at 4, with the DLLs in the same
  // order as for install.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(calls[4 + i].name, "DllUnregisterServer");
    EXPECT_EQ(calls[4 + i].dll, dlls[i]);
    EXPECT_TRUE(EndsWith(Lower(calls[4 + i].commandLine),
                         Lower(" \"" + Utf8(programFolder) + "\\" + dlls[i] + "\" /u /s")))
        << calls[4 + i].commandLine;
  }
  EXPECT_EQ(Snapshot(), std::vector<std::string>());
}

TEST_F(Installer, UninstallWithNothingRegisteredChangesNothing) {
  // The name begins with "Zelvor", so an uninstall that deleted by prefix would take this key too.
  // Snapshot does not look at it, hence the separate check of its value.
  SetDefault(HKEY_CLASSES_ROOT, L"Zelvorish", L"not ours");
  RunVerb(u"uninstall");
  EXPECT_EQ(Snapshot(), std::vector<std::string>());
  EXPECT_EQ(DefaultValue(L"Zelvorish"), u"not ours");
  // TearDown does not know this key, so the test removes it itself.
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Zelvorish");
  // Both DLLs are asked to unregister even when nothing was registered.
  EXPECT_EQ(ReadCalls(log).size(), 2u);
}

// PATH for the programs this test starts, put back when it goes.
class CPathPrepended {
 public:
  explicit CPathPrepended(const std::u16string& folder) {
    // 32767 units is the most that an environment variable can hold.
    std::vector<wchar_t> old(32767);
    DWORD units = GetEnvironmentVariableW(L"PATH", old.data(), static_cast<DWORD>(old.size()));
    // The call returns the length without the null on success, the size it needs when the buffer
    // is too small, and 0 when there is no PATH. Just the first case may be used as a length.
    m_old.assign(old.data(), units < old.size() ? units : 0);
    // ProgramRun passes no environment of its own, so a program started while this object lives
    // inherits the changed PATH.
    SetEnvironmentVariableW(L"PATH", (std::wstring(W(folder)) + L";" + m_old).c_str());
  }
  ~CPathPrepended() { SetEnvironmentVariableW(L"PATH", m_old.c_str()); }

 private:
  std::wstring m_old;
};

// Tesmora.dll missing from the program folder (not installed, renamed, deleted): regsvr32 must
// not find one of that name elsewhere. A decoy on the PATH and one in the folder zelvor.exe is
// started from would note any load in a registration.log beside itself.
TEST_F(Installer, ADecoyTesmoraOnThePathOrInTheCurrentFolderIsNeverLoaded) {
  ASSERT_TRUE(DeleteFileW(W(programFolder + u"\\Tesmora.dll")));
  const std::u16string pathFolder = scratch.File(u"on the path");
  ASSERT_TRUE(CreateDirectoryW(W(pathFolder), nullptr));
  ASSERT_TRUE(CopyFileW(kStandInDll, W(pathFolder + u"\\Tesmora.dll"), FALSE));
  {
    // The block ends the changed PATH before the checks. Both verbs must run inside it, or the
    // decoy on the PATH would not be put to the test.
    CPathPrepended path(pathFolder);
    RunVerb(u"install");
    RunVerb(u"uninstall");
  }
  EXPECT_EQ(test_support::ReadBytes(pathFolder + u"\\registration.log"), "");
  EXPECT_EQ(test_support::ReadBytes(otherFolder + u"\\registration.log"), "");
  std::vector<Call> calls = ReadCalls(log);
  // One call from install and one from uninstall, both on the other DLL: the missing one neither
  // stops the verb nor is replaced by a decoy.
  ASSERT_EQ(calls.size(), 2u) << test_support::ReadBytes(log);
  EXPECT_EQ(calls[0].name + " " + calls[0].dll, "DllRegisterServer ZelvorExtension.dll");
  EXPECT_EQ(calls[1].name + " " + calls[1].dll, "DllUnregisterServer ZelvorExtension.dll");
}

// The thread of the process that shows a visible window titled so; 0 while there is none.
DWORD WindowThreadOf(DWORD processId, const wchar_t* title) {
  // EnumWindows takes a plain function, so the lambda can capture nothing; what is sought and what
  // is found travel through the LPARAM.
  struct Search {
    DWORD processId;
    const wchar_t* title;
    DWORD thread;
  } search = {processId, title, 0};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto* search = reinterpret_cast<Search*>(context);
        DWORD process = 0;
        DWORD thread = GetWindowThreadProcessId(window, &process);
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        // TRUE goes on to the next window and FALSE ends the search, so the first match wins.
        if (process != search->processId || !IsWindowVisible(window) || wcscmp(text, search->title) != 0) return TRUE;
        search->thread = thread;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.thread;
}

// The play verb install writes, invoked through the shell as Explorer invokes it on a chosen
// container: zelvor.exe play starts on that file and asks its password.
TEST_F(Installer, ThePlayVerbStartsPlayOnTheFile) {
  RunVerb(u"install");
  SetDefault(HKEY_CLASSES_ROOT, L".zlv", L"Zelvor");  // as the extension's own registration writes it
  const std::u16string container = otherFolder + u"\\影片 2.zlv";
  ASSERT_TRUE(test_support::MakeContainer(container, u"a.mp4", "some bytes", u"pw"));
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  // SEE_MASK_FLAG_NO_UI turns a failed start into an error returned here; a message box from the
  // shell would hold up the test with nobody to answer it.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  // The shell goes from .zlv to the class Zelvor and from there to shell\play\command, where "%L"
  // becomes the container's path.
  info.lpVerb = L"play";
  info.lpFile = W(container);
  info.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(ShellExecuteExW(&info)) << "error " << GetLastError();
  ASSERT_TRUE(info.hProcess);
  DWORD thread = 0;
  // The shell gives back a process but no thread id, which the dialog helpers need, so the thread
  // is found through the program's window. The lambda keeps it in thread once it is not 0.
  gui_test::WaitUntil([&] { return (thread = WindowThreadOf(GetProcessId(info.hProcess), L"ZelVOR")) != 0; });
  HWND dialog = thread ? gui_test::WaitForDialog(thread, u"ZelVOR") : nullptr;
  EXPECT_TRUE(dialog) << "no password dialog of the started program";
  if (dialog) {
    // The name has a space and Chinese characters; arriving whole, it shows that the quotes around
    // "%L" do their work.
    EXPECT_EQ(gui_test::EditText(dialog, IDC_PLAY_FILE_NAME), u"影片 2.zlv");
    gui_test::Click(dialog, IDCANCEL);
  }
  DWORD code = STILL_ACTIVE;
  // No ProgramRun owns this process, so a hung one has to be ended here. The code is then 99, or
  // STILL_ACTIVE if read before the end, and either fails the check for 0.
  if (WaitForSingleObject(info.hProcess, gui_test::kProgramExitWaitMs) != WAIT_OBJECT_0)
    TerminateProcess(info.hProcess, 99);
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  EXPECT_EQ(code, 0u) << "zelvor.exe play did not end on 取消";
}

// The tools menu of the main window: 修复注册信息 asks first and registers on Yes only;
// 设置默认播放器 cannot be chosen.
TEST_F(Installer, RepairFromTheToolsMenu) {
  gui_test::ProgramRun run(program, u"", otherFolder);
  ASSERT_TRUE(run.started());
  HWND main = gui_test::WaitForDialog(run.thread(), u"Zelvor文件加密");
  ASSERT_TRUE(main);
  EXPECT_EQ(GetMenuState(GetMenu(main), ID_DEFAULT_PLAYER, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));

  // No has to come first: its checks need a log and a registry that Yes has not yet changed.
  for (int answer : {IDNO, IDYES}) {
    // Posted, not sent: the command opens a message box, and a send would wait for its handler
    // while this thread has still to answer the box.
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_REPAIR_REGISTRATION, 0), 0);
    gui_test::MessageBoxSeen question = gui_test::AnswerMessageBox(run.thread(), main, answer);
    EXPECT_EQ(question.title, u"Zelvor视频加密");
    EXPECT_EQ(question.text, u"注册组件信息需要管理员身份并重新启动计算机后生效，是否进行修复？");
    if (answer == IDNO) {
      EXPECT_TRUE(ReadCalls(log).empty());
      EXPECT_EQ(Snapshot(), std::vector<std::string>());
    }
  }
  // The runs of regsvr32 go on after the answer, so the log is polled. The count is then checked
  // again, as the wait would also accept more than two calls.
  EXPECT_TRUE(gui_test::WaitUntil([&] { return ReadCalls(log).size() >= 2; }, 60000));
  std::vector<Call> calls = ReadCalls(log);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].dll, "Tesmora.dll");
  EXPECT_EQ(calls[1].dll, "ZelvorExtension.dll");
  // The program writes the association after the second regsvr32 run has ended, which is after
  // that run is logged: wait for the value itself.
  const std::u16string icon = GetMediaPlayerPath(WindowsFolder()) + u",-120";
  EXPECT_TRUE(gui_test::WaitUntil([&] { return DefaultValue(L"Zelvor\\DefaultIcon") == icon; }, 60000))
      << "awaited Zelvor\\DefaultIcon = " << Utf8(icon) << ", still " << Utf8(DefaultValue(L"Zelvor\\DefaultIcon"));

  // The window answers again once both regsvr32 runs have ended.
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(run.WaitForExit(), 0u);
}

}  // namespace
