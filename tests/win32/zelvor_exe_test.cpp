// The real zelvor.exe, started as a user or the Explorer extension starts it, driven from this
// program through its windows: found by title and control id, typed into and clicked, as a
// user would. Each test copies the program into a scratch folder of its own.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/resources/resource.h"
#include "crypto/container_reader.h"
#include "crypto/encrypt_file.h"
#include "crypto/rekey_undo.h"
#include "platform/file_system.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"
#include "tests/win32/clipboard_list.h"
#include "tests/win32/dialog_driver.h"
#include "tests/win32/program_run.h"
#include "tests/win32/zelvor_exe_paths.h"
#include "ui/file_row.h"

namespace {

using namespace gui_test;
using test_support::ReadBytes;
using test_support::WriteBytes;

constexpr char16_t kMainTitle[] = u"Zelvor文件加密";
constexpr int kPickerEditId = 14148;  // the folder picker's own edit box

const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// A list view's item text, read through memory in the list's own process.
std::u16string ListText(HWND list, DWORD process, int row, int column) {
  HANDLE handle = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
  if (!handle) return u"(no access)";
  constexpr int kUnits = 512;
  auto* remote = static_cast<char*>(VirtualAllocEx(handle, nullptr, sizeof(LVITEMW) + kUnits * 2, MEM_COMMIT,
                                                   PAGE_READWRITE));
  LVITEMW item{};
  item.iSubItem = column;
  item.cchTextMax = kUnits;
  item.pszText = reinterpret_cast<LPWSTR>(remote + sizeof(LVITEMW));
  wchar_t text[kUnits] = {};
  if (remote && WriteProcessMemory(handle, remote, &item, sizeof(item), nullptr)) {
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote));
    ReadProcessMemory(handle, item.pszText, text, sizeof(text) - sizeof(wchar_t), nullptr);
  }
  if (remote) VirtualFreeEx(handle, remote, 0, MEM_RELEASE);
  CloseHandle(handle);
  return reinterpret_cast<const char16_t*>(text);
}

int RowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
bool RowSelected(HWND list, int row) {
  return SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED;
}

class ZelvorExe : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileW(kZelvorExe, W(program), FALSE)) << "cannot copy " << Utf8(reinterpret_cast<const char16_t*>(kZelvorExe));
    ASSERT_TRUE(platform::CreateFolder(data));
  }
  std::u16string Quoted(const std::u16string& text) { return u"\"" + text + u"\""; }
  std::u16string Data(const std::u16string& name) { return data + u"\\" + name; }

  test_support::ScratchFolder scratch;
  const std::u16string program = scratch.File(u"zelvor.exe");
  const std::u16string data = scratch.File(u"数据 D");
};

// The window with the list, wherever it is in its run: enabled or under a dialog.
HWND MainWindow(DWORD thread) {
  HWND found = nullptr;
  WaitUntil([&] {
    EnumThreadWindows(thread, [](HWND w, LPARAM out) {
      if (!IsWindowVisible(w) || !GetDlgItem(w, IDC_FILE_LIST)) return TRUE;
      *reinterpret_cast<HWND*>(out) = w;
      return FALSE;
    }, reinterpret_cast<LPARAM>(&found));
    return found != nullptr;
  });
  return found;
}

// Types a new password with an emoji, which no ANSI code page holds, into a dialog's two boxes
// and presses 确定: the program refuses it, naming the code page, and the dialog stays open.
void RefusedForTheCodePage(ProgramRun& run, HWND dialog, int passwordBox, int confirmationBox) {
  const std::u16string emoji = u"pw\U0001F600";
  SetItemText(dialog, passwordBox, emoji);
  SetItemText(dialog, confirmationBox, emoji);
  Click(dialog, IDOK);
  HWND message = WaitForDialog(run.thread(), u"zelvor");
  ASSERT_TRUE(message) << "no refusal of a password the code page cannot hold";
  const std::string page = std::to_string(GetACP());
  EXPECT_EQ(Utf8(ReadMessageBox(message).text),
            "密码中有代码页 " + page + " 无法表示的字符，请换用其他字符重新输入");
  Click(message, IDOK);
  ASSERT_TRUE(WaitGone(message));
  EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(ZelvorExe, EncryptStartedByTheExtension) {
  const std::string plain = test_support::PatternBytes(300000, 7);
  ASSERT_TRUE(WriteBytes(Data(u"电影.avi"), plain));
  // An output that is there already: the batch asks about it, which shows that it runs.
  ASSERT_TRUE(WriteBytes(Data(u"电影.avi.zlv"), "old"));

  ProgramRun run(program, u"encrypt -path " + Quoted(data) + u" -file " + Quoted(u"电影.avi"));
  ASSERT_TRUE(run.started());
  HWND wizard = WaitForDialog(run.thread(), u"加密参数设置");
  ASSERT_TRUE(wizard);
  EXPECT_EQ(EditText(wizard, IDC_WIZARD_FOLDER), data);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(wizard, IDC_WIZARD_CONFIRMATION)));
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(wizard, IDC_WIZARD_PASSWORD), GWL_STYLE) & ES_PASSWORD);

  // A password that the code page cannot hold is refused, and the dialog stays for another.
  RefusedForTheCodePage(run, wizard, IDC_WIZARD_PASSWORD, IDC_WIZARD_CONFIRMATION);
  SetItemText(wizard, IDC_WIZARD_PASSWORD, u"秘密 pw");
  SetItemText(wizard, IDC_WIZARD_CONFIRMATION, u"秘密 pw");
  Click(wizard, IDOK);

  HWND question = WaitForDialog(run.thread(), Data(u"电影.avi.zlv"));
  ASSERT_TRUE(question) << "no overwrite question from the batch";
  EXPECT_EQ(ReadMessageBox(question).text, u"文件已经存在，是否进行覆盖");
  Click(question, IDYES);
  EXPECT_EQ(run.WaitForExit(), 0u);

  // zlv reads the container back to the same bytes.
  ASSERT_TRUE(WriteBytes(scratch.File(u"pw.txt"), "秘密 pw\n"));
  ASSERT_TRUE(platform::CreateFolder(scratch.File(u"back")));
  ProgramRun zlv(reinterpret_cast<const char16_t*>(kZlvExe),
          u"decrypt -q --password-file " + Quoted(scratch.File(u"pw.txt")) + u" -o " + Quoted(scratch.File(u"back")) +
              u" " + Quoted(Data(u"电影.avi.zlv")));
  ASSERT_TRUE(zlv.started());
  EXPECT_EQ(zlv.WaitForExit(), 0u);
  EXPECT_TRUE(ReadBytes(scratch.File(u"back\\电影.avi")) == plain);
  EXPECT_TRUE(ReadBytes(Data(u"电影.avi")) == plain) << "the source changed";
}

TEST_F(ZelvorExe, DecryptFromTheClipboardList) {
  const std::string first = test_support::PatternBytes(50000, 1), second = test_support::PatternBytes(70001, 2);
  ASSERT_TRUE(test_support::MakeContainer(Data(u"a.avi.zlv"), u"a.avi", first, u"right"));
  ASSERT_TRUE(test_support::MakeContainer(Data(u"b.avi.zlv"), u"b.avi", second, u"right"));
  ASSERT_TRUE(PutClipboardList({u"a.avi.zlv", u"b.avi.zlv"}));

  ProgramRun run(program, u"decrypt -path " + Quoted(data) + u" -clip");
  ASSERT_TRUE(run.started());
  HWND wizard = WaitForDialog(run.thread(), u"解密参数设置");
  ASSERT_TRUE(wizard);
  EXPECT_EQ(EditText(wizard, IDC_WIZARD_FOLDER), data);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(wizard, IDC_WIZARD_CONFIRMATION)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(wizard, IDC_WIZARD_CONFIRMATION_LABEL)));
  HWND main = MainWindow(run.thread());
  ASSERT_TRUE(main);
  EXPECT_EQ(RowCount(GetDlgItem(main, IDC_FILE_LIST)), 2);

  SetItemText(wizard, IDC_WIZARD_PASSWORD, u"wrong");
  Click(wizard, IDOK);
  MessageBoxSeen refused = AnswerMessageBox(run.thread(), wizard, IDOK);
  EXPECT_EQ(refused.title, u"a.avi.zlv");
  EXPECT_EQ(refused.text, u"密码错误，请重新输入");

  // 浏览(B).. picks another folder, typed into the picker; the password typed stays.
  const std::u16string out = scratch.File(u"out");
  ASSERT_TRUE(platform::CreateFolder(out));
  SetItemText(wizard, IDC_WIZARD_PASSWORD, u"right");
  Click(wizard, IDC_WIZARD_BROWSE);
  HWND picker = WaitForDialogOver(run.thread(), wizard);
  ASSERT_TRUE(picker);
  SetItemText(picker, kPickerEditId, out);
  Click(picker, IDOK);
  ASSERT_TRUE(WaitGone(picker));
  EXPECT_EQ(EditText(wizard, IDC_WIZARD_FOLDER), out);
  EXPECT_EQ(EditText(wizard, IDC_WIZARD_PASSWORD), u"right");

  Click(wizard, IDOK);
  EXPECT_EQ(run.WaitForExit(), 0u);
  EXPECT_TRUE(ReadBytes(scratch.File(u"out\\a.avi")) == first);
  EXPECT_TRUE(ReadBytes(scratch.File(u"out\\b.avi")) == second);
}

// A password change cut short after its header write, from "old" to "new": the desktop
// program's decrypt opens its sources with write access, so it puts the old password back first
// and decrypts with it; the undo file goes.
TEST_F(ZelvorExe, DecryptRollsBackAnInterruptedChange) {
  const std::string plain = test_support::PatternBytes(60000, 3);
  const std::u16string container = Data(u"a.avi.zlv"), changed = scratch.File(u"changed.zlv");
  ASSERT_TRUE(test_support::MakeContainer(container, u"a.avi", plain, u"old"));
  const std::string oldBytes = ReadBytes(container);
  ASSERT_TRUE(WriteBytes(changed, oldBytes));
  {
    CEncryptFile file;
    ASSERT_TRUE(file.Open(changed.c_str()));
    ASSERT_TRUE(file.CheckPassword(u"old"));
    ASSERT_TRUE(file.ChangePassword(u"old", u"new"));
  }
  const std::string newBytes = ReadBytes(changed);
  RekeyUndo undo;
  undo.containerSize = oldBytes.size();
  memcpy(undo.oldHeader, oldBytes.data(), kHeaderSize);
  memcpy(undo.oldCheck, oldBytes.data() + oldBytes.size() - kCheckSize, kCheckSize);
  memcpy(undo.newKey, newBytes.data() + 12, 16);
  memcpy(undo.newCheck, newBytes.data() + newBytes.size() - kCheckSize, kCheckSize);
  ASSERT_TRUE(WriteBytes(container, newBytes.substr(0, kHeaderSize) + oldBytes.substr(kHeaderSize)));
  ASSERT_TRUE(SaveRekeyUndo(container, undo));

  ProgramRun run(program, u"decrypt -path " + Quoted(data) + u" -file " + Quoted(u"a.avi.zlv"));
  ASSERT_TRUE(run.started());
  HWND wizard = WaitForDialog(run.thread(), u"解密参数设置");
  ASSERT_TRUE(wizard);
  SetItemText(wizard, IDC_WIZARD_PASSWORD, u"old");
  Click(wizard, IDOK);
  EXPECT_EQ(run.WaitForExit(), 0u);
  EXPECT_TRUE(ReadBytes(Data(u"a.avi")) == plain) << "not decrypted with the old password";
  EXPECT_FALSE(platform::PathExists(RekeyUndoPath(container)));
  EXPECT_TRUE(ReadBytes(container) == oldBytes) << "the old header and check value are not back";
}

// Strong containers (format 2) in the list and the batch: their row shows the container's own
// name in place of the hidden stored name, the parameters dialog checks the password against
// the first, and the one the password does not open asks for its own.
TEST_F(ZelvorExe, DecryptsStrongContainers) {
  const std::string first = test_support::PatternBytes(150000, 3), second = test_support::PatternBytes(65536, 4);
  ASSERT_TRUE(test_support::MakeStrongContainer(Data(u"强一.zlv"), u"电影 一.avi", first, u"right"));
  ASSERT_TRUE(test_support::MakeStrongContainer(Data(u"强二.ZLV"), u"电影 二.avi", second, u"其他"));
  ASSERT_TRUE(PutClipboardList({u"强一.zlv", u"强二.ZLV"}));

  ProgramRun run(program, u"decrypt -path " + Quoted(data) + u" -clip");
  ASSERT_TRUE(run.started());
  HWND wizard = WaitForDialog(run.thread(), u"解密参数设置");
  ASSERT_TRUE(wizard);
  HWND main = MainWindow(run.thread());
  ASSERT_TRUE(main);
  HWND list = GetDlgItem(main, IDC_FILE_LIST);
  ASSERT_EQ(RowCount(list), 2);
  EXPECT_EQ(ListText(list, run.process(), 0, kColumnType), u"ZLV");
  EXPECT_EQ(ListText(list, run.process(), 0, kColumnStoredName), u"强一");
  EXPECT_EQ(ListText(list, run.process(), 1, kColumnStoredName), u"强二");

  SetItemText(wizard, IDC_WIZARD_PASSWORD, u"wrong");
  Click(wizard, IDOK);
  MessageBoxSeen refused = AnswerMessageBox(run.thread(), wizard, IDOK);
  EXPECT_EQ(refused.title, u"强一.zlv");
  EXPECT_EQ(refused.text, u"密码错误，请重新输入");
  SetItemText(wizard, IDC_WIZARD_PASSWORD, u"right");
  Click(wizard, IDOK);

  HWND asked = WaitForDialog(run.thread(), u"ZelVOR 解密文件");
  ASSERT_TRUE(asked) << "no password asked for the second container";
  EXPECT_EQ(EditText(asked, IDC_FILE_NAME), u"强二.ZLV");
  SetItemText(asked, IDC_PASSWORD, u"right");
  Click(asked, IDOK);
  EXPECT_EQ(AnswerMessageBox(run.thread(), asked, IDOK).text, u"密码错误，请重新输入");
  SetItemText(asked, IDC_PASSWORD, u"其他");
  Click(asked, IDOK);
  EXPECT_EQ(run.WaitForExit(), 0u);
  EXPECT_TRUE(ReadBytes(Data(u"电影 一.avi")) == first);
  EXPECT_TRUE(ReadBytes(Data(u"电影 二.avi")) == second);
}

bool BoxTicked(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The strong-format box of the encrypt parameters, remembered per user, so kept out of the other
// tests' way before and after.
void ForgetStrongFormatSetting() { RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Zelvor", L"StrongFormat"); }

// The format written, told by the magic, and the plain bytes read back through the container reader.
int WrittenFormat(const std::u16string& path, const char16_t* password, std::string* plain) {
  CContainerReader reader;
  if (!reader.Open(path.c_str()) || !reader.CheckPassword(password)) return 0;
  plain->assign(reader.PlainSize(), '\0');
  uint32_t done = 0;
  if (!reader.Read(0, &(*plain)[0], static_cast<uint32_t>(plain->size()), &done) || done != plain->size()) return 0;
  return reader.Format();
}

// Unticked at first; ticked, the run writes strong containers and the next dialog opens ticked;
// unticked again, the run writes format 1. The box is not offered for decrypting.
TEST_F(ZelvorExe, StrongFormatBoxIsRememberedAndChoosesTheFormat) {
  ForgetStrongFormatSetting();
  const std::string plain = test_support::PatternBytes(70000, 9);
  const struct {
    const char16_t* file;
    bool tickedAtStart, tick;
    int format;
  } runs[] = {{u"一.avi", false, true, 2}, {u"二.avi", true, false, 1}, {u"三.avi", false, false, 1}};
  for (const auto& r : runs) {
    SCOPED_TRACE(Utf8(r.file));
    ASSERT_TRUE(WriteBytes(Data(r.file), plain));
    ProgramRun run(program, u"encrypt -path " + Quoted(data) + u" -file " + Quoted(r.file));
    ASSERT_TRUE(run.started());
    HWND wizard = WaitForDialog(run.thread(), u"加密参数设置");
    ASSERT_TRUE(wizard);
    HWND box = GetDlgItem(wizard, IDC_WIZARD_STRONG_FORMAT);
    EXPECT_TRUE(IsWindowVisible(box));
    EXPECT_EQ(EditText(wizard, IDC_WIZARD_STRONG_FORMAT), u"使用加强格式（旧版本无法打开）");
    EXPECT_EQ(BoxTicked(wizard, IDC_WIZARD_STRONG_FORMAT), r.tickedAtStart);
    if (r.tick != r.tickedAtStart) {
      Click(wizard, IDC_WIZARD_STRONG_FORMAT);
      EXPECT_TRUE(WaitUntil([&] { return BoxTicked(wizard, IDC_WIZARD_STRONG_FORMAT) == r.tick; }));
    }
    SetItemText(wizard, IDC_WIZARD_PASSWORD, u"密 pw");
    SetItemText(wizard, IDC_WIZARD_CONFIRMATION, u"密 pw");
    Click(wizard, IDOK);
    EXPECT_EQ(run.WaitForExit(), 0u);
    std::string back;
    EXPECT_EQ(WrittenFormat(Data(std::u16string(r.file) + u".zlv"), u"密 pw", &back), r.format);
    EXPECT_TRUE(back == plain);
  }

  ASSERT_TRUE(test_support::MakeContainer(Data(u"c.zlv"), u"c", "c", u"pw"));
  ProgramRun run(program, u"decrypt -path " + Quoted(data) + u" -file c.zlv");
  ASSERT_TRUE(run.started());
  HWND wizard = WaitForDialog(run.thread(), u"解密参数设置");
  ASSERT_TRUE(wizard);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(wizard, IDC_WIZARD_STRONG_FORMAT)));
  Click(wizard, IDCANCEL);
  ASSERT_TRUE(WaitGone(wizard));
  PostMessageW(MainWindow(run.thread()), WM_CLOSE, 0, 0);
  EXPECT_EQ(run.WaitForExit(), 0u);
  ForgetStrongFormatSetting();
}

// A file named on the command line that is not there is an unusable row, and the command says
// there is nothing to encrypt.
TEST_F(ZelvorExe, MissingFileIsAnUnusableRow) {
  ProgramRun run(program, u"encrypt -path " + Quoted(data) + u" -file gone.avi");
  ASSERT_TRUE(run.started());
  HWND main = MainWindow(run.thread());
  ASSERT_TRUE(main);
  MessageBoxSeen box = AnswerMessageBox(run.thread(), main, IDOK);
  EXPECT_EQ(box.text, u"没有可以用于加密的文件");
  EXPECT_EQ(box.title, u"zelvor");
  HWND list = GetDlgItem(main, IDC_FILE_LIST);
  ASSERT_EQ(RowCount(list), 1);
  EXPECT_EQ(ListText(list, run.process(), 0, 1), u"不可用");
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(run.WaitForExit(), 0u);
}

// All rows are selected and re-keyed under the password typed once, a strong container (format 2)
// among them; each row says how it went.
TEST_F(ZelvorExe, ModifyRekeysEveryRow) {
  ASSERT_TRUE(test_support::MakeContainer(Data(u"c.zlv"), u"c", "c", u"old"));
  ASSERT_TRUE(test_support::MakeContainer(Data(u"d.zlv"), u"d", "d", u"another"));
  ASSERT_TRUE(WriteBytes(Data(u"e.avi"), "plain"));
  ASSERT_TRUE(test_support::MakeStrongContainer(Data(u"s.zlv"), u"s", "strong", u"old"));
  ASSERT_TRUE(PutClipboardList({u"d.zlv", u"e.avi", u"s.zlv"}));

  ProgramRun run(program, u"modify -path " + Quoted(data) + u" -file c.zlv -clip");
  ASSERT_TRUE(run.started());
  HWND dialog = WaitForDialog(run.thread(), u"Dialog");
  ASSERT_TRUE(dialog);
  HWND main = MainWindow(run.thread());
  ASSERT_TRUE(main);
  HWND list = GetDlgItem(main, IDC_FILE_LIST);
  ASSERT_EQ(RowCount(list), 4);
  for (int row = 0; row < 4; ++row) EXPECT_TRUE(RowSelected(list, row)) << row;

  SetItemText(dialog, IDC_OLD_PASSWORD, u"old");
  RefusedForTheCodePage(run, dialog, IDC_NEW_PASSWORD, IDC_NEW_CONFIRMATION);
  SetItemText(dialog, IDC_NEW_PASSWORD, u"new");
  SetItemText(dialog, IDC_NEW_CONFIRMATION, u"new");
  Click(dialog, IDOK);
  ASSERT_TRUE(WaitGone(dialog));
  EXPECT_EQ(ListText(list, run.process(), 0, 1), u"完成");
  EXPECT_EQ(ListText(list, run.process(), 1, 1), u"密码错误");
  EXPECT_EQ(ListText(list, run.process(), 2, 1), u"打开失败");
  EXPECT_EQ(ListText(list, run.process(), 3, 1), u"完成");

  // Closing the window ends the program: no password is asked, no batch runs.
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(run.WaitForExit(), 0u);
  CEncryptFile container;
  ASSERT_TRUE(container.Open(Data(u"c.zlv").c_str()));
  EXPECT_TRUE(container.CheckPassword(u"new"));
  container.Close();
  ASSERT_TRUE(container.Open(Data(u"d.zlv").c_str()));
  EXPECT_TRUE(container.CheckPassword(u"another"));
  CContainerReader strong;
  ASSERT_TRUE(strong.Open(Data(u"s.zlv").c_str()));
  EXPECT_TRUE(strong.CheckPassword(u"new"));
}

// Enter ends nothing, so it cannot start a batch; the close box ends the program.
TEST_F(ZelvorExe, EnterStartsNothing) {
  ASSERT_TRUE(WriteBytes(Data(u"f.avi"), "plain"));
  const struct {
    const char* name;
    std::u16string arguments;
  } starts[] = {
      {"no arguments", u""},
      {"the extension's start, parameters cancelled", u"encrypt -path " + Quoted(data) + u" -file f.avi"},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    ProgramRun run(program, start.arguments);
    ASSERT_TRUE(run.started());
    if (!start.arguments.empty()) {
      HWND wizard = WaitForDialog(run.thread(), u"加密参数设置");
      ASSERT_TRUE(wizard);
      Click(wizard, IDCANCEL);
      ASSERT_TRUE(WaitGone(wizard));
    }
    HWND main = WaitForDialog(run.thread(), kMainTitle);
    ASSERT_TRUE(main);
    HWND list = GetDlgItem(main, IDC_FILE_LIST);
    EXPECT_EQ(RowCount(list), start.arguments.empty() ? 0 : 1);
    PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(list, WM_KEYUP, VK_RETURN, 0);
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    Sleep(500);
    EXPECT_EQ(ActiveDialog(run.thread()), main) << "something opened over the main window";
    EXPECT_EQ(run.WaitForExit(0), static_cast<DWORD>(STILL_ACTIVE));
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(run.WaitForExit(), 0u);
  }
  EXPECT_FALSE(platform::PathExists(Data(u"f.avi.zlv")));
}

}  // namespace
