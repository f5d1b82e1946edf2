// The main window, run for real and driven from a second thread: adding rows through the
// open-file dialog, drops and the folder picker; selecting and deleting; the menus, the
// toolbar's tooltips and the layout on maximize and restore.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <set>
#include <vector>

#include "gui/resources/resource.h"
#include "batch/zelvor_args.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/test_support.h"
#include "tests/win32/dialog_driver.h"
#include "ui/file_row.h"
#include "ui/folder_check.h"
#include "ui/win32/path_dialog.h"
#include "ui/win32/zelvor_dlg.h"

namespace {

using namespace gui_test;
using test_support::ScratchFolder;

const std::u16string kTitle = u"Zelvor文件加密";
constexpr int kFileNameBox = 1148;  // the open-file dialog's file-name box

HWND List(HWND window) { return GetDlgItem(window, IDC_FILE_LIST); }

int RowCount(HWND window) { return static_cast<int>(SendMessageW(List(window), LVM_GETITEMCOUNT, 0, 0)); }

std::u16string CellText(HWND window, int row, int column) {
  wchar_t text[512] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 512;
  SendMessageW(List(window), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return reinterpret_cast<const char16_t*>(text);
}

// The "名称" of every row, joined by spaces.
std::string Names(HWND window) {
  std::string names;
  for (int i = 0; i < RowCount(window); ++i) names += (i ? " " : "") + Utf8(CellText(window, i, kColumnName));
  return names;
}

bool WaitForNames(HWND window, const std::string& names) {
  return WaitUntil([&] { return Names(window) == names; });
}

void Select(HWND window, std::initializer_list<int> rows) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  SendMessageW(List(window), LVM_SETITEMSTATE, -1, reinterpret_cast<LPARAM>(&item));
  item.state = LVIS_SELECTED;
  for (int row : rows) SendMessageW(List(window), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

int SelectedCount(HWND window) { return static_cast<int>(SendMessageW(List(window), LVM_GETSELECTEDCOUNT, 0, 0)); }

void Command(HWND window, int id) { PostMessageW(window, WM_COMMAND, id, 0); }

// Runs the main window over a request listing files and drives it with script(ui thread, window).
INT_PTR RunMainWindow(const std::vector<std::u16string>& files, const std::function<void(DWORD, HWND)>& script,
                      size_t openFileBufferUnits = 26000) {
  CZelvorArgs request;
  request.files = files;
  CZelvorDlg window;
  window.args = &request;
  window.openFileBufferUnits = openFileBufferUnits;
  return RunDriven([&] { return window.DoModal(); }, [&](DWORD ui) {
    HWND main = WaitForDialog(ui, kTitle);
    if (!main) {
      ADD_FAILURE() << "no main window";
      return;
    }
    script(ui, main);
    PostMessageW(main, WM_COMMAND, IDCANCEL, 0);
  });
}

// A folder of small files named as given.
struct Files {
  explicit Files(std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) EXPECT_TRUE(test_support::WriteBytes(scratch.File(name), "some bytes"));
  }
  std::u16string operator()(const std::u16string& name) const { return scratch.File(name); }
  ScratchFolder scratch;
};

// Types the names into the open-file dialog, in the folder of the files, and presses OK.
void ChooseInOpenDialog(DWORD ui, HWND main, const std::u16string& typed) {
  HWND dialog = WaitForDialogOver(ui, main);
  ASSERT_TRUE(dialog) << "no open-file dialog";
  SetItemText(dialog, kFileNameBox, typed);
  Click(dialog, IDOK);
  EXPECT_TRUE(WaitGone(dialog));
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    m_oldFolder = current;
    // The open-file dialog opens in the current folder.
    SetCurrentDirectoryW(reinterpret_cast<const wchar_t*>(files.scratch.path().c_str()));
  }
  void TearDown() override { SetCurrentDirectoryW(m_oldFolder.c_str()); }

  Files files{u"x.avi", u"a.avi", u"b.mkv", u"c"};

 private:
  std::wstring m_oldFolder;
};

TEST_F(MainWindowTest, OpenDialogSelectionGoesOnTopInReverse) {
  INT_PTR result = RunMainWindow({files(u"x.avi")}, [&](DWORD ui, HWND main) {
    ASSERT_TRUE(WaitForNames(main, "x.avi"));
    Command(main, ID_ADD_FILES);
    ChooseInOpenDialog(ui, main, u"\"a.avi\" \"b.mkv\" \"c\"");
    EXPECT_TRUE(WaitForNames(main, "c b.mkv a.avi x.avi")) << Names(main);
    EXPECT_EQ(Utf8(CellText(main, 1, kColumnPath)), Utf8(files(u"b.mkv")));
    EXPECT_EQ(Utf8(CellText(main, 1, kColumnType)), "MKV");
    EXPECT_EQ(Utf8(CellText(main, 1, kColumnStatus)), "正常");
  });
  EXPECT_EQ(result, IDCANCEL);
}

// A selection longer than the buffer is not dropped: the user is told, and the second choice,
// in a buffer grown for it, goes in whole. (One file here: Wine's dialog checks the buffer's
// size for a single file but writes several past its end.)
TEST_F(MainWindowTest, SelectionTooLongForTheBufferIsAskedAgain) {
  RunMainWindow({}, [&](DWORD ui, HWND main) {
    Command(main, ID_ADD_CONTAINERS);
    ChooseInOpenDialog(ui, main, u"b.mkv");
    MessageBoxSeen told = AnswerMessageBox(ui, main, IDOK);
    EXPECT_EQ(Utf8(told.text), "选中的文件太多，没有加入。请重新选择，这次可以全部加入。");
    EXPECT_EQ(RowCount(main), 0);
    ChooseInOpenDialog(ui, main, u"b.mkv");
    EXPECT_TRUE(WaitForNames(main, "b.mkv")) << Names(main);
  }, files.scratch.path().size() + 3);  // the folder fits, the file's name does not
}

TEST_F(MainWindowTest, DroppedFilesGoOnTopInDropOrderWithoutFolders) {
  RunMainWindow({files(u"x.avi")}, [&](DWORD ui, HWND main) {
    ASSERT_TRUE(WaitForNames(main, "x.avi"));
    HGLOBAL drop = gui_test::MakeDropFiles({files.scratch.path(), files(u"a.avi"), files(u"b.mkv")});
    PostMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    EXPECT_TRUE(WaitForNames(main, "a.avi b.mkv x.avi")) << Names(main);
  });
}

// The add-folder command through the real picker: invalid texts refused with their message, a
// missing folder created after Yes (it is empty: nothing added), an existing folder's files
// appended without its sub-folder.
TEST_F(MainWindowTest, AddFolderThroughThePicker) {
  ScratchFolder other;
  for (const char16_t* name : {u"one.avi", u"two.mkv", u"three"}) {
    ASSERT_TRUE(test_support::WriteBytes(other.File(name), "v"));
  }
  ASSERT_TRUE(platform::CreateFolder(other.File(u"sub")));
  const std::u16string created = other.File(u"new") + u"\\level";
  RunMainWindow({files(u"x.avi")}, [&](DWORD ui, HWND main) {
    ASSERT_TRUE(WaitForNames(main, "x.avi"));
    Command(main, ID_ADD_FOLDER);
    HWND picker = WaitForDialogOver(ui, main);
    ASSERT_TRUE(picker) << "no folder picker";
    ASSERT_TRUE(WaitUntil([&] { return GetDlgItem(picker, CPathDialog::kEditId) != nullptr; }));
    // A folder without a drive path (here the computer itself) empties the box and disables OK;
    // typing enables it again.
    LPITEMIDLIST computer = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
    SendMessageW(picker, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(computer));
    CoTaskMemFree(computer);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(GetDlgItem(picker, IDOK)); }));
    EXPECT_EQ(Utf8(ItemText(picker, CPathDialog::kEditId)), "");
    SetItemText(picker, CPathDialog::kEditId, u"C:\\typed");
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(picker, IDOK)) != FALSE; }));
    for (const char16_t* invalid : {u"C:\\a*b", u"C:\\data\\", u"D:relative", u"\\\\server\\share"}) {
      SetItemText(picker, CPathDialog::kEditId, invalid);
      Click(picker, IDOK);
      MessageBoxSeen seen = AnswerMessageBox(ui, picker, IDOK);
      EXPECT_EQ(Utf8(seen.text), Utf8(FolderInvalidText(invalid)));
      EXPECT_EQ(seen.icon, SystemIcon(IDI_WARNING));
      EXPECT_TRUE(IsWindowVisible(picker));
    }
    SetItemText(picker, CPathDialog::kEditId, created);
    Click(picker, IDOK);
    MessageBoxSeen question = AnswerMessageBox(ui, picker, IDNO);
    EXPECT_EQ(Utf8(question.text), Utf8(u"The folder:\n\n" + created + u"\n\ndoes not exist. Do you want the folder to be created?"));
    EXPECT_FALSE(platform::IsFolder(created));
    Click(picker, IDOK);
    AnswerMessageBox(ui, picker, IDYES);
    EXPECT_TRUE(WaitGone(picker));
    EXPECT_TRUE(platform::IsFolder(created));

    Command(main, ID_ADD_FOLDER);
    picker = WaitForDialogOver(ui, main);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(WaitUntil([&] { return GetDlgItem(picker, CPathDialog::kEditId) != nullptr; }));
    SetItemText(picker, CPathDialog::kEditId, other.path());
    Click(picker, IDOK);
    EXPECT_TRUE(WaitGone(picker));
    EXPECT_TRUE(WaitUntil([&] { return RowCount(main) == 4; })) << Names(main);
    EXPECT_EQ(Utf8(CellText(main, 0, kColumnName)), "x.avi");
    std::multiset<std::string> added;
    for (int i = 1; i < RowCount(main); ++i) added.insert(Utf8(CellText(main, i, kColumnName)));
    EXPECT_EQ(added, (std::multiset<std::string>{"one.avi", "two.mkv", "three"}));
  });
  platform::RemoveFolder(created);
  platform::RemoveFolder(other.File(u"new"));
}

TEST_F(MainWindowTest, SelectAllAndDelete) {
  RunMainWindow({files(u"x.avi"), files(u"a.avi"), files(u"b.mkv"), files(u"c"), files(u"gone.avi")},
                [&](DWORD ui, HWND main) {
    ASSERT_TRUE(WaitForNames(main, "x.avi a.avi b.mkv c gone.avi"));
    EXPECT_EQ(Utf8(CellText(main, 4, kColumnStatus)), "不可用");
    Select(main, {});
    Command(main, ID_DELETE);
    MessageBoxSeen seen = AnswerMessageBox(ui, main, IDOK);
    EXPECT_EQ(Utf8(seen.text), "没有选中的文件!\n");
    EXPECT_EQ(seen.icon, SystemIcon(IDI_WARNING));
    Select(main, {1, 3});
    Command(main, ID_DELETE);
    EXPECT_TRUE(WaitForNames(main, "x.avi b.mkv gone.avi")) << Names(main);
    Command(main, ID_SELECT_ALL);
    EXPECT_TRUE(WaitUntil([&] { return SelectedCount(main) == 3; }));
    Command(main, ID_DELETE_ALL);
    EXPECT_TRUE(WaitForNames(main, ""));
  });
}

// The popup menu the right click opens, read while it is open.
std::vector<std::string> OpenMenuItems(HWND* menuWindow) {
  std::vector<std::string> items;
  WaitUntil([&] { return (*menuWindow = FindWindowW(L"#32768", nullptr)) && IsWindowVisible(*menuWindow); });
  HMENU menu = *menuWindow ? reinterpret_cast<HMENU>(SendMessageW(*menuWindow, MN_GETHMENU, 0, 0)) : nullptr;
  for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 64;
    GetMenuItemInfoW(menu, i, TRUE, &info);
    items.push_back(info.fType & MFT_SEPARATOR ? "-" : Utf8(reinterpret_cast<const char16_t*>(text)) + " " +
                                                         std::to_string(info.wID));
  }
  return items;
}

TEST_F(MainWindowTest, ContextMenuMenusAndToolTips) {
  RunMainWindow({files(u"x.avi")}, [&](DWORD ui, HWND main) {
    ASSERT_TRUE(WaitForNames(main, "x.avi"));
    // A right click below the rows opens the context menu too.
    PostMessageW(List(main), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(200, 150));
    PostMessageW(List(main), WM_RBUTTONUP, 0, MAKELPARAM(200, 150));
    HWND menuWindow = nullptr;
    std::vector<std::string> items = OpenMenuItems(&menuWindow);
    EXPECT_EQ(items, (std::vector<std::string>{"全选 32778", "-", "添加文件 32794", "从目录添加 32796", "删除 32797",
                                               "删除全部 32798", "-", "修改密码 32799"}));
    EndMenu();
    EXPECT_TRUE(WaitGone(menuWindow));

    HMENU bar = GetMenu(main);
    EXPECT_TRUE(GetMenuState(bar, ID_DEFAULT_PLAYER, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(bar, ID_REPAIR_REGISTRATION, MF_BYCOMMAND) & MF_GRAYED);
    // "查看" and "选项" do nothing.
    Command(main, ID_VIEW);
    Command(main, ID_OPTIONS);
    Sleep(300);
    EXPECT_EQ(ActiveDialog(ui), main);
    EXPECT_EQ(Names(main), "x.avi");

    HWND toolBar = GetDlgItem(main, 0xE800);
    HWND tips = reinterpret_cast<HWND>(SendMessageW(toolBar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(tips);
    const std::pair<int, const char*> buttons[] = {
        {ID_ADD_FILES, "添加文件"}, {ID_ENCRYPT, "加密文件"}, {ID_DECRYPT, "解密文件"}, {ID_CHANGE_PASSWORD, "修改密码"}};
    for (const auto& [command, tip] : buttons) {
      wchar_t text[80] = {};
      TTTOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      tool.hwnd = toolBar;
      tool.uId = command;
      tool.lpszText = text;
      SendMessageW(tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
      EXPECT_EQ(Utf8(reinterpret_cast<const char16_t*>(text)), tip) << command;
    }

    // The About item of the system menu.
    PostMessageW(main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = WaitForDialog(ui, u"关于 Zelvor");
    ASSERT_TRUE(about);
    Click(about, IDOK);
    EXPECT_TRUE(WaitGone(about));
  });
}

// Columns as the rule gives them for the list's width.
void ExpectColumnsFollowTheRule(HWND main) {
  RECT list{};
  GetWindowRect(List(main), &list);
  auto widths = ColumnWidths(list.right - list.left);
  for (int i = 0; i < kColumnCount; ++i) {
    EXPECT_EQ(SendMessageW(List(main), LVM_GETCOLUMNWIDTH, i, 0), widths[i]) << "column " << i;
  }
}

TEST_F(MainWindowTest, MaximizeAndRestoreLayOutTheListAndColumns) {
  RunMainWindow({files(u"x.avi")}, [&](DWORD ui, HWND main) {
    ASSERT_TRUE(WaitForNames(main, "x.avi"));
    RECT before{};
    GetWindowRect(List(main), &before);
    ExpectColumnsFollowTheRule(main);
    PostMessageW(main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(main) != FALSE; }));
    RECT wide{};
    ASSERT_TRUE(WaitUntil([&] {
      GetWindowRect(List(main), &wide);
      return wide.right - wide.left > before.right - before.left;
    }));
    ExpectColumnsFollowTheRule(main);
    // The list fills the client area between the toolbar and the status bar.
    RECT client{}, tool{}, status{};
    GetClientRect(main, &client);
    GetWindowRect(GetDlgItem(main, 0xE800), &tool);
    GetWindowRect(GetDlgItem(main, 0xE801), &status);
    EXPECT_EQ(wide.right - wide.left, client.right);
    EXPECT_EQ((tool.bottom - tool.top) + (wide.bottom - wide.top) + (status.bottom - status.top), client.bottom);
    PostMessageW(main, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsZoomed(main); }));
    RECT after{};
    ASSERT_TRUE(WaitUntil([&] {
      GetWindowRect(List(main), &after);
      return after.right - after.left == before.right - before.left;
    }));
    ExpectColumnsFollowTheRule(main);
  });
}

}  // namespace
