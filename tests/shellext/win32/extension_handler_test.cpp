// ZelvorExtension's handler driven as Explorer drives it: a selection through its own data
// object, the menu it builds, the starts of the stand-in zelvor.exe it makes, and its answers to
// the command-string requests.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "tests/shellext/win32/extension_client.h"
#include "tests/win32/dialog_driver.h"

namespace {

using extension_test::CExtensionClient;
using extension_test::CFileDropData;
using extension_test::CMenuItemSeen;
using extension_test::MenuItems;
using extension_test::Utf8;

// One handler object, initialised with a selection; released before the DLL is freed.
class CHandler {
 public:
  // EXPECT, since a constructor cannot use ASSERT. On failure m_menu stays null: the destructor
  // allows for that, while the calls below need a created object.
  explicit CHandler(CExtensionClient& client) {
    EXPECT_EQ(client.CreateHandler(IID_IContextMenu, reinterpret_cast<void**>(&m_menu)), S_OK);
  }
  // A handler is local to the test body and the client a member of the fixture, so this release
  // comes while the DLL's code is still mapped.
  ~CHandler() {
    if (m_menu != nullptr) m_menu->Release();
  }
  // Asks the same object for its second interface, so the selection taken here is the one its menu
  // and commands use. The data object lives on this stack frame and keeps no reference count: the
  // handler has to read the paths before Initialize returns and must not keep the pointer.
  HRESULT Initialize(const std::vector<std::u16string>& paths) {
    IShellExtInit* init = nullptr;
    m_menu->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(&init));
    CFileDropData data(paths);
    HRESULT result = init->Initialize(nullptr, &data, nullptr);
    init->Release();
    return result;
  }
  // verb is either a text or an offset packed by MAKEINTRESOURCEA: a pointer value with nothing
  // above its low 16 bits means a number. cbSize names the plain structure, so the handler must
  // not look for the fields of the extended one.
  HRESULT Invoke(const char* verb, HWND owner = nullptr) {
    CMINVOKECOMMANDINFO info = {};
    info.cbSize = sizeof info;
    info.hwnd = owner;
    info.lpVerb = verb;
    info.nShow = SW_SHOWNORMAL;
    return m_menu->InvokeCommand(&info);
  }
  IContextMenu* operator->() { return m_menu; }

 private:
  IContextMenu* m_menu = nullptr;
};

// Each test has its own client, and with it a scratch folder, a DLL copy and a launch count of its
// own. The client is built before SetUp and destroyed after TearDown. If the ASSERT in SetUp fails
// the test body is skipped but TearDown still runs, which keeps CoInitialize and CoUninitialize
// paired.
class HandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    ASSERT_TRUE(client.Loaded());
  }
  void TearDown() override { CoUninitialize(); }

  CExtensionClient client;
};

std::string Utf16Bytes(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

struct CSelectionCase {
  const char* what;
  extension_test::SelectionItems items;
  HRESULT initialized;
  std::vector<const char*> entries;
};

TEST_F(HandlerTest, BuildsTheMenuForEachKindOfSelection) {
  const CSelectionCase kCases[] = {
      {"one plain file", {{u"a.avi", false}}, S_OK, {"加密文件"}},
      {"one container in capitals", {{u"b.avi.ZLV", false}}, S_OK, {"解密文件", "修改密码", "播放"}},
      {"two containers", {{u"c.zlv", false}, {u"d.zlv", false}}, S_OK, {"解密文件", "修改密码"}},
      {"a container and a plain file", {{u"b.avi.ZLV", false}, {u"a.avi", false}}, S_OK, {"加密文件"}},
      {"two containers and a folder", {{u"c.zlv", false}, {u"sub", true}, {u"d.zlv", false}}, S_OK, {"解密文件", "修改密码"}},
      {"folders only", {{u"sub", true}, {u"sub2", true}}, E_INVALIDARG, {}},
      {"a.zlv.bak", {{u"a.zlv.bak", false}}, S_OK, {"加密文件"}},
  };
  for (const CSelectionCase& testCase : kCases) {
    SCOPED_TRACE(testCase.what);
    std::vector<std::u16string> paths = client.MakeSelection(testCase.items);
    CHandler handler(client);
    ASSERT_EQ(handler.Initialize(paths), testCase.initialized);
    if (FAILED(testCase.initialized)) continue;

    // Explorer's menu already holds two entries; ours goes in between, at position 1.
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"before");
    AppendMenuW(menu, MF_STRING, 2, L"after");
    // The handler may insert at position 1 and use the identifiers 100 to 200. The code in the
    // result tells the caller how many it took, so that another handler's can follow: three
    // entries take 100, 101 and 102 and give 3. The popup item itself is not counted.
    HRESULT result = handler->QueryContextMenu(menu, 1, 100, 200, CMF_NORMAL);
    EXPECT_TRUE(SUCCEEDED(result));
    EXPECT_EQ(HRESULT_CODE(result), static_cast<int>(testCase.entries.size()));
    std::vector<CMenuItemSeen> items = MenuItems(menu);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(Utf8(items[1].text), "ZelVOR");
    ASSERT_NE(items[1].submenu, nullptr);
    std::vector<CMenuItemSeen> entries = MenuItems(items[1].submenu);
    ASSERT_EQ(entries.size(), testCase.entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(Utf8(entries[i].text), testCase.entries[i]);
      // The first identifier allowed plus the entry's offset; the caller subtracts it again, so a
      // click on 101 reaches InvokeCommand as 1.
      EXPECT_EQ(entries[i].id, 100 + i);
    }
    // The same 16 × 16 bitmap as the checked and the unchecked image.
    ASSERT_NE(items[1].checked, nullptr);
    EXPECT_EQ(items[1].checked, items[1].unchecked);
    BITMAP bitmap = {};
    ASSERT_NE(GetObjectW(items[1].checked, sizeof bitmap, &bitmap), 0);
    EXPECT_EQ(bitmap.bmWidth, 16);
    EXPECT_EQ(bitmap.bmHeight, 16);
    DestroyMenu(menu);
  }
}

TEST_F(HandlerTest, AddsNothingWhenOnlyTheDefaultCommandIsWanted) {
  CHandler handler(client);
  ASSERT_EQ(handler.Initialize({client.MakeFile(u"a.avi")}), S_OK);
  HMENU menu = CreatePopupMenu();
  // CMF_DEFAULTONLY asks for nothing but a default command. Success with code 0 says that no
  // identifier was used.
  HRESULT result = handler->QueryContextMenu(menu, 0, 100, 200, CMF_DEFAULTONLY);
  EXPECT_TRUE(SUCCEEDED(result));
  EXPECT_EQ(HRESULT_CODE(result), 0);
  EXPECT_EQ(GetMenuItemCount(menu), 0);
  DestroyMenu(menu);
}

TEST_F(HandlerTest, MenuBitmapResourceIs16By16With24BitColour) {
  HRSRC found = FindResourceW(client.Module(), MAKEINTRESOURCEW(204), MAKEINTRESOURCEW(2));  // RT_BITMAP
  ASSERT_NE(found, nullptr);
  // A bitmap resource lacks the file header of a .bmp file and starts with BITMAPINFOHEADER
  // itself. The memory belongs to the loaded module and is not freed here.
  const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(client.Module(), found)));
  EXPECT_EQ(header->biWidth, 16);
  EXPECT_EQ(header->biHeight, 16);
  EXPECT_EQ(header->biBitCount, 24);
  wchar_t text[64] = {};
  LoadStringW(client.Module(), 100, text, 64);
  EXPECT_EQ(Utf8(reinterpret_cast<char16_t*>(text)), "ZelvorExtension");
  LoadStringW(client.Module(), 101, text, 64);
  EXPECT_EQ(Utf8(reinterpret_cast<char16_t*>(text)), "ZelvorExtension Class");
}

TEST_F(HandlerTest, OneFileTravelsOnTheCommandLineAndLeavesTheClipboardAlone) {
  // The 15 units are the text's 14 and its NUL. The clipboard is filled first so that a handler
  // that wrote to it or emptied it would show.
  const std::string untouched = Utf16Bytes(std::u16string(u"someone else's\0", 15));
  ASSERT_TRUE(extension_test::SetClipboardBytes(untouched));
  const struct {
    const char16_t* name;
    const char* verb;
    const char* expected;
  } kCases[] = {
      {u"a.avi", MAKEINTRESOURCEA(0), "encrypt"},
      {u"b.ZLV", MAKEINTRESOURCEA(0), "decrypt"},
      {u"b.ZLV", MAKEINTRESOURCEA(1), "modify"},
      {u"视频 1.zlv", MAKEINTRESOURCEA(1), "modify"},
      {u"视频 1.zlv", MAKEINTRESOURCEA(2), "play"},
  };
  size_t launches = 0;
  for (const auto& testCase : kCases) {
    SCOPED_TRACE(Utf8(testCase.name));
    CHandler handler(client);
    ASSERT_EQ(handler.Initialize({client.MakeFile(testCase.name)}), S_OK);
    ASSERT_EQ(handler.Invoke(testCase.verb), S_OK);
    // The started program runs on its own, so its notes may be read only once its start is
    // counted. The count grows through the whole test: the fourth case waits for 4.
    ASSERT_TRUE(client.WaitForLaunches(++launches));
    EXPECT_EQ(Utf8(client.LastCommandLine()), std::string(testCase.expected) + " -path \"" +
                                                  Utf8(client.Folder()) + "\" -file \"" + Utf8(testCase.name) + "\"");
    EXPECT_EQ(client.LastClipboard(), untouched);
  }
}

TEST_F(HandlerTest, SeveralFilesTravelOnTheClipboard) {
  const struct {
    const char* what;
    extension_test::SelectionItems items;
    const char* verb;
    const char* expected;
    std::u16string list;
    bool owned = false;  // invoked for a window of the caller, as Explorer does
  } kCases[] = {
      {"two containers and a folder", {{u"c.zlv", false}, {u"sub", true}, {u"电影.zlv", false}}, MAKEINTRESOURCEA(0),
       "decrypt", std::u16string(u"c.zlv\0电影.zlv\0\0", 14)},
      {"a container and a plain file", {{u"c.zlv", false}, {u"a.avi", false}}, MAKEINTRESOURCEA(0), "encrypt",
       std::u16string(u"c.zlv\0a.avi\0\0", 13)},
      {"two containers, change password", {{u"c.zlv", false}, {u"e.ZLV", false}}, MAKEINTRESOURCEA(1), "modify",
       std::u16string(u"c.zlv\0e.ZLV\0\0", 13), true},
  };
  // A message-only window, never shown, plays the caller's. One case passes it and the others pass
  // null, so the list must reach the clipboard with and without an owner.
  HWND window = CreateWindowW(L"STATIC", L"Explorer", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  size_t launches = 0;
  for (const auto& testCase : kCases) {
    SCOPED_TRACE(testCase.what);
    std::vector<std::u16string> paths = client.MakeSelection(testCase.items);
    CHandler handler(client);
    ASSERT_EQ(handler.Initialize(paths), S_OK);
    ASSERT_EQ(handler.Invoke(testCase.verb, testCase.owned ? window : nullptr), S_OK);
    ASSERT_TRUE(client.WaitForLaunches(++launches));
    EXPECT_EQ(Utf8(client.LastCommandLine()), std::string(testCase.expected) + " -path \"" + Utf8(client.Folder()) + "\" -clip");
    // Byte for byte, exactly 2 × (names + their NULs) + 2 bytes.
    EXPECT_EQ(extension_test::ClipboardBytes(), Utf16Bytes(testCase.list));
    EXPECT_EQ(client.LastClipboard(), Utf16Bytes(testCase.list));
  }
  DestroyWindow(window);
}

TEST_F(HandlerTest, RefusedInvocationsStartNothing) {
  std::u16string file = client.MakeFile(u"a.avi");
  {
    CHandler handler(client);
    ASSERT_EQ(handler.Initialize({file}), S_OK);
    EXPECT_EQ(handler.Invoke("encrypt"), E_INVALIDARG);  // a verb string, not an offset
    EXPECT_EQ(handler.Invoke(MAKEINTRESOURCEA(2)), E_INVALIDARG);
  }
  {
    CHandler twoContainers(client);
    ASSERT_EQ(twoContainers.Initialize({client.MakeFile(u"c.zlv"), client.MakeFile(u"d.zlv")}), S_OK);
    EXPECT_EQ(twoContainers.Invoke(MAKEINTRESOURCEA(2)), E_INVALIDARG);  // 播放 is for one
  }
  {
    // Offset 0 is good for any accepted selection, so these two refusals come from having none:
    // here Initialize was not called, and below it failed.
    CHandler never(client);
    EXPECT_EQ(never.Invoke(MAKEINTRESOURCEA(0)), E_INVALIDARG);
  }
  {
    CHandler foldersOnly(client);
    ASSERT_EQ(foldersOnly.Initialize({client.MakeFolder(u"sub")}), E_INVALIDARG);
    EXPECT_EQ(foldersOnly.Invoke(MAKEINTRESOURCEA(0)), E_INVALIDARG);
  }
  {
    // Another thread holds the clipboard open: the list cannot be written, so nothing starts,
    // though the invocation itself succeeds.
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The window is made and destroyed on this thread because Windows lets only the creating
    // thread destroy it. The event opened is set even if OpenClipboard failed, so the test does
    // not sit out its wait.
    std::thread holder([&] {
      HWND window = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      bool held = OpenClipboard(window) != FALSE;
      SetEvent(opened);
      WaitForSingleObject(done, 60000);
      if (held) CloseClipboard();
      DestroyWindow(window);
    });
    // Invoke must not begin before the clipboard is taken, and done is set only after it has
    // returned, so the clipboard is held for the whole call. The handles are closed after the
    // join, as the thread waits on one of them.
    WaitForSingleObject(opened, 60000);
    CHandler several(client);
    ASSERT_EQ(several.Initialize({file, client.MakeFile(u"b.avi")}), S_OK);
    EXPECT_EQ(several.Invoke(MAKEINTRESOURCEA(0)), S_OK);
    SetEvent(done);
    holder.join();
    CloseHandle(opened);
    CloseHandle(done);
  }
  // One accepted start afterwards; had any refused one started the program, it would be noted
  // before this one's.
  CHandler handler(client);
  ASSERT_EQ(handler.Initialize({file}), S_OK);
  ASSERT_EQ(handler.Invoke(MAKEINTRESOURCEA(0)), S_OK);
  ASSERT_TRUE(client.WaitForLaunches(1));
  // WaitForLaunches is content with one start or more, so a late one from a refused call could
  // still follow. The pause gives it time to be noted before the exact comparison.
  Sleep(1000);
  EXPECT_EQ(client.Launches(), 1u);
}

TEST_F(HandlerTest, MissingMainProgramIsReportedWithItsPathAsCaption) {
  // Deleted only now, because the client has to copy the program before it loads the DLL; without
  // the copy SetUp would fail.
  ASSERT_TRUE(DeleteFileW(reinterpret_cast<const wchar_t*>(client.MainProgramPath().c_str())));
  CHandler handler(client);
  ASSERT_EQ(handler.Initialize({client.MakeFile(u"a.avi")}), S_OK);
  gui_test::MessageBoxSeen seen;
  // Invoke does not return while its message box is open, so the second function has to find the
  // box, read it and press OK. The values it leaves in seen are checked after both are done.
  INT_PTR result = gui_test::RunDriven([&] { return static_cast<INT_PTR>(handler.Invoke(MAKEINTRESOURCEA(0))); },
                                       [&](DWORD thread) {
                                         HWND box = gui_test::WaitForDialog(thread);
                                         if (box == nullptr) {
                                           ADD_FAILURE() << "no message box";
                                           return;
                                         }
                                         seen = gui_test::ReadMessageBox(box);
                                         gui_test::Click(box, IDOK);
                                       });
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(Utf8(seen.title), Utf8(client.MainProgramPath()));
  EXPECT_EQ(Utf8(seen.text), "未找到Zelvor主程序，请重新安装");
  EXPECT_EQ(seen.icon, gui_test::SystemIcon(IDI_WARNING));
  EXPECT_EQ(client.Launches(), 0u);
}

TEST_F(HandlerTest, CommandStrings) {
  CHandler handler(client);
  ASSERT_EQ(handler.Initialize({client.MakeFile(u"a.avi")}), S_OK);
  const std::string gbk = "\xD7\xD4\xB6\xA8\xD2\xE5\xB2\xCB\xB5\xA5";  // 自定义菜单 in code page 936
  const struct {
    UINT flags;
    UINT_PTR offset;
    UINT size;
    HRESULT result;
    std::string bytes;  // what lands in the buffer, with its NUL
  } kCases[] = {
      {GCS_VERBW, 0, 32, S_OK, Utf16Bytes(std::u16string(u"自定义菜单1\0", 7))},
      {GCS_HELPTEXTW, 3, 32, S_OK, Utf16Bytes(std::u16string(u"自定义菜单4\0", 7))},
      {GCS_HELPTEXTW, 1, 4, S_OK, Utf16Bytes(std::u16string(u"自定义\0", 4))},
      {GCS_VALIDATEW, 2, 32, S_OK, Utf16Bytes(std::u16string(u"自定义菜单3\0", 7))},
      {GCS_HELPTEXTA, 1, 32, S_OK, gbk + "2" + '\0'},
      {GCS_HELPTEXTA, 0, 10, S_OK, gbk.substr(0, 8) + '\0'},  // whole characters only
      {GCS_VERBA, 0, 32, E_INVALIDARG, ""},
      {GCS_VALIDATEA, 0, 32, E_INVALIDARG, ""},
      {GCS_VERBW, 4, 32, E_INVALIDARG, ""},
  };
  // The size counts units for wide requests and bytes for ANSI ones, NUL included: 4 units give
  // three characters, and 10 bytes give four two-byte characters and the NUL.
  for (const auto& testCase : kCases) {
    SCOPED_TRACE(testing::Message() << "flags " << testCase.flags << " offset " << testCase.offset);
    char buffer[80];
    // The largest size, 32 units or 64 bytes, leaves room in the buffer behind any answer. The
    // fill byte shows how far writing went: it must still stand right after the expected text, and
    // for a refused request, which expects no text, in the very first byte.
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(handler->GetCommandString(testCase.offset, testCase.flags, nullptr, buffer, testCase.size), testCase.result);
    EXPECT_EQ(std::string(buffer, testCase.bytes.size()), testCase.bytes);
    EXPECT_EQ(buffer[testCase.bytes.size()], 0x5A) << "written past the text";
  }
  // A validation request without a buffer: answered, nothing written.
  EXPECT_EQ(handler->GetCommandString(0, GCS_VALIDATEW, nullptr, nullptr, 0), S_OK);
}

}  // namespace
