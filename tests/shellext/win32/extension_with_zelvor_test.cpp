// ZelvorExtension.dll with the real zelvor.exe beside it: registered and unregistered by
// zelvor.exe install and uninstall, and the whole chain from a menu choice in Explorer to the
// program's decrypt parameters dialog.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gui/resources/resource.h"
#include "tests/batch/container_fixture.h"
#include "tests/shellext/extension_keys.h"
#include "tests/shellext/win32/extension_client.h"
#include "tests/shellext/win32/registry_lines.h"
#include "tests/win32/dialog_driver.h"

namespace {

using extension_test::CExtensionClient;
using extension_test::ExtensionKeys;
using extension_test::Utf8;

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// Runs zelvor.exe with a verb and waits for it to end; its exit code.
DWORD RunZelvor(const std::u16string& program, const char16_t* verb) {
  std::u16string line = u"\"" + program + u"\" " + verb;
  std::vector<wchar_t> buffer(Wide(line), Wide(line) + line.size() + 1);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(Wide(program), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return 0xFFFFFFFF;
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(info.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(info.hProcess, &code);
  else TerminateProcess(info.hProcess, 99);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return code;
}

// The keys zelvor.exe's own association step writes under HKCR\Zelvor.
std::set<std::string> AssociationKeys(const std::string& program) {
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  std::string player = Utf8(reinterpret_cast<char16_t*>(windows)).substr(0, 2) +
                       "\\Program Files\\Windows Media Player\\wmplayer.exe";
  return {
      "HKCR\\Zelvor\\DefaultIcon",
      "HKCR\\Zelvor\\DefaultIcon [@] = " + player + ",-120",
      "HKCR\\Zelvor\\shell",
      "HKCR\\Zelvor\\shell\\open",
      "HKCR\\Zelvor\\shell\\open\\command",
      "HKCR\\Zelvor\\shell\\open\\command [@] = \"" + player + "\" /Open \"%L\"",
      "HKCR\\Zelvor\\shell\\play",
      "HKCR\\Zelvor\\shell\\play [@] = 用默认播放器播放",
      "HKCR\\Zelvor\\shell\\play\\command",
      "HKCR\\Zelvor\\shell\\play\\command [@] = \"" + program + "\" play -file \"%L\"",
  };
}

TEST(ExtensionWithZelvorTest, ZelvorInstallRegistersTheExtensionAndUninstallRemovesIt) {
  CExtensionClient client(ZELVOR_EXE);
  ASSERT_TRUE(client.Loaded());
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Zelvor");
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L".zlv");

  ASSERT_EQ(RunZelvor(client.MainProgramPath(), u"install"), 0u);
  std::set<std::string> installed = extension_keys::RegisteredKeys(Utf8(client.DllPath()));
  for (const std::string& line : AssociationKeys(Utf8(client.MainProgramPath()))) installed.insert(line);
  EXPECT_EQ(ExtensionKeys(), installed);
  EXPECT_TRUE(extension_test::ClassesKeyExists(extension_test::kTypeLibraryKey));

  ASSERT_EQ(RunZelvor(client.MainProgramPath(), u"uninstall"), 0u);
  std::set<std::string> left;
  for (const std::string& line : extension_keys::KeptKeys()) {
    if (line.rfind("HKCR\\Zelvor", 0) != 0) left.insert(line);
  }
  EXPECT_EQ(ExtensionKeys(), left);
  EXPECT_FALSE(extension_test::ClassesKeyExists(extension_test::kTypeLibraryKey));
}

// The visible dialog of any process titled so, or null.
HWND FindDialogTitled(const wchar_t* title) {
  HWND found = FindWindowW(L"#32770", title);
  return found != nullptr && IsWindowVisible(found) ? found : nullptr;
}

// A list view's item text, read through memory in the list's own process.
std::u16string ListText(HWND list, int row, int column) {
  DWORD process = 0;
  GetWindowThreadProcessId(list, &process);
  HANDLE handle = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
  if (handle == nullptr) return u"(no access)";
  constexpr int kUnits = 512;
  auto* remote =
      static_cast<char*>(VirtualAllocEx(handle, nullptr, sizeof(LVITEMW) + kUnits * 2, MEM_COMMIT, PAGE_READWRITE));
  LVITEMW item = {};
  item.iSubItem = column;
  item.cchTextMax = kUnits;
  item.pszText = reinterpret_cast<LPWSTR>(remote + sizeof(LVITEMW));
  wchar_t text[kUnits] = {};
  if (remote != nullptr && WriteProcessMemory(handle, remote, &item, sizeof item, nullptr)) {
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote));
    ReadProcessMemory(handle, item.pszText, text, sizeof text - sizeof(wchar_t), nullptr);
  }
  if (remote != nullptr) VirtualFreeEx(handle, remote, 0, MEM_RELEASE);
  CloseHandle(handle);
  return reinterpret_cast<const char16_t*>(text);
}

// The window of thread that holds the file list.
HWND MainWindowOf(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(thread, [](HWND window, LPARAM out) {
    if (!IsWindowVisible(window) || GetDlgItem(window, IDC_FILE_LIST) == nullptr) return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Chooses the menu's first entry for a selection of containers, as Explorer would, and waits
// for zelvor.exe's decrypt parameters dialog. The rows of its main window, each as the columns
// asked for joined by " | "; the program is then closed.
std::vector<std::string> RowsOfZelvorStartedOn(CExtensionClient& client, const std::vector<std::u16string>& containers,
                                               const std::vector<int>& columns);

TEST(ExtensionWithZelvorTest, ChoosingDecryptOnTwoContainersOpensZelvorWithBoth) {
  CExtensionClient client(ZELVOR_EXE);
  ASSERT_TRUE(client.Loaded());
  std::vector<std::u16string> containers = {client.Path(u"a.avi.zlv"), client.Path(u"电影.avi.zlv")};
  ASSERT_TRUE(test_support::MakeContainer(containers[0], u"a.avi", "first", u"pw"));
  ASSERT_TRUE(test_support::MakeContainer(containers[1], u"电影.avi", "second", u"pw"));
  EXPECT_EQ(RowsOfZelvorStartedOn(client, containers, {0}), (std::vector<std::string>{"a.avi.zlv", "电影.avi.zlv"}));
}

// Search results and libraries select across folders. The folder of the first item also holds a
// container named like the second one: that decoy must not be listed in its place.
TEST(ExtensionWithZelvorTest, ContainersFromTwoFoldersAreListedWithTheirOwnPaths) {
  CExtensionClient client(ZELVOR_EXE);
  ASSERT_TRUE(client.Loaded());
  const std::u16string other = client.MakeFolder(u"其他");
  std::vector<std::u16string> containers = {client.Path(u"a.avi.zlv"), other + u"\\b.avi.zlv"};
  ASSERT_TRUE(test_support::MakeContainer(containers[0], u"a.avi", "first", u"pw"));
  ASSERT_TRUE(test_support::MakeContainer(containers[1], u"b.avi", "second", u"pw"));
  ASSERT_TRUE(test_support::MakeContainer(client.Path(u"b.avi.zlv"), u"decoy.avi", "decoy", u"pw"));
  EXPECT_EQ(RowsOfZelvorStartedOn(client, containers, {5, 4}),
            (std::vector<std::string>{Utf8(containers[0]) + " | a.avi", Utf8(containers[1]) + " | b.avi"}));
}

std::vector<std::string> RowsOfZelvorStartedOn(CExtensionClient& client, const std::vector<std::u16string>& containers,
                                               const std::vector<int>& columns) {
  std::vector<std::string> rows;
  CoInitialize(nullptr);
  IContextMenu* menu = nullptr;
  EXPECT_EQ(client.CreateHandler(IID_IContextMenu, reinterpret_cast<void**>(&menu)), S_OK);
  if (menu == nullptr) return rows;
  IShellExtInit* init = nullptr;
  menu->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(&init));
  extension_test::CFileDropData data(containers);
  EXPECT_EQ(init->Initialize(nullptr, &data, nullptr), S_OK);
  CMINVOKECOMMANDINFO info = {};
  info.cbSize = sizeof info;
  info.lpVerb = MAKEINTRESOURCEA(0);
  EXPECT_EQ(menu->InvokeCommand(&info), S_OK);
  init->Release();
  menu->Release();

  HWND wizard = nullptr;
  if (!gui_test::WaitUntil([&] { return (wizard = FindDialogTitled(L"解密参数设置")) != nullptr; }, 60000)) {
    ADD_FAILURE() << "zelvor.exe showed no decrypt parameters dialog";
    CoUninitialize();
    return rows;
  }
  DWORD process = 0;
  DWORD thread = GetWindowThreadProcessId(wizard, &process);
  HANDLE running = OpenProcess(SYNCHRONIZE, FALSE, process);
  HWND main = nullptr;
  EXPECT_TRUE(gui_test::WaitUntil([&] { return (main = MainWindowOf(thread)) != nullptr; }));
  if (main != nullptr) {
    HWND list = GetDlgItem(main, IDC_FILE_LIST);
    for (int row = 0; row < SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); ++row) {
      std::string text;
      for (int column : columns) text += (text.empty() ? "" : " | ") + Utf8(ListText(list, row, column));
      rows.push_back(text);
    }
  }

  // Cancelled, the parameters leave the main window; closing it ends the program.
  gui_test::Click(wizard, IDCANCEL);
  EXPECT_TRUE(gui_test::WaitGone(wizard));
  if (main != nullptr) PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(running, 60000), WAIT_OBJECT_0) << "zelvor.exe did not end";
  CloseHandle(running);
  CoUninitialize();
  return rows;
}

}  // namespace
