// The three password dialogs, run for real and driven from a second thread.
#include <gtest/gtest.h>

#include "gui/program_name.h"
#include "gui/resources/resource.h"
#include "batch/win32/dialog_change_pwd.h"
#include "batch/win32/dialog_pwd_check.h"
#include "batch/win32/dialog_pwd_set.h"
#include "crypto/encrypt_file.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"
#include "tests/win32/dialog_driver.h"

namespace {

using namespace gui_test;

// One input the dialog must refuse. Fields left out of the braces stay empty, so the same row type
// serves dialogs with one, two or three boxes.
struct Attempt {
  std::u16string fields[3];  // typed into the dialog's password boxes, in tab order
  std::u16string text;       // the message expected
  std::u16string title;
  bool warning;
};

// Both sides are converted to UTF-8 so that a failed comparison prints readable text. With warning
// false the message box must have no icon at all, since the expected handle is then null.
void ExpectMessage(const MessageBoxSeen& seen, const Attempt& attempt) {
  EXPECT_EQ(Utf8(seen.text), Utf8(attempt.text));
  EXPECT_EQ(Utf8(seen.title), Utf8(attempt.title));
  EXPECT_EQ(seen.icon, attempt.warning ? SystemIcon(IDI_WARNING) : nullptr) << Utf8(attempt.text);
}

void ExpectMasked(HWND dialog, int id) {
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & ES_PASSWORD) << id;
}

// Types each attempt into the boxes, presses 确定 and checks the message; the dialog must
// stay open after each one.
void TryAll(HWND dialog, DWORD uiThread, const int (&boxes)[3], int boxCount, const std::vector<Attempt>& attempts) {
  // The attempts share one open dialog, so each round overwrites every box, with an empty string
  // where the row has one. Otherwise text from the row before would still be there.
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(Utf8(attempt.text));
    for (int i = 0; i < boxCount; ++i) SetItemText(dialog, boxes[i], attempt.fields[i]);
    Click(dialog, IDOK);
    ExpectMessage(AnswerMessageBox(uiThread, dialog, IDOK), attempt);
    EXPECT_TRUE(IsWindowVisible(dialog));
  }
}

// The refusal of a new password that the ANSI code page cannot hold exactly.
std::u16string NotInCodePage(UINT codePage) {
  // The digits are ASCII, so widening them one by one is exact: 1252 becomes u"1252".
  const std::string number = std::to_string(codePage);
  return u"密码中有代码页 " + std::u16string(number.begin(), number.end()) + u" 无法表示的字符，请换用其他字符重新输入";
}
const std::u16string kArabic = u"\u0645\u0631\u062d\u0628\u0627";  // in no Chinese code page
// The plain letters in front show that a single character outside the code page is enough to
// refuse the whole password.
const std::u16string kEmoji = u"pass\U0001F600";                     // in no ANSI code page

// The dialogs run inside the test executable, so the folder beside the program is the folder of
// the test itself.
std::u16string JournalPath() {
  return platform::JoinPath(platform::FolderPart(platform::OwnExecutablePath()), u"Zelvor.log");
}

TEST(DialogPwdSet, RefusesEmptyOrDifferingPasswordsThenAccepts) {
  const int boxes[3] = {IDC_PASSWORD, IDC_CONFIRMATION, 0};
  const std::u16string program = ProgramName();
  // The half-empty rows expect the message for an empty password, so that check comes before the
  // comparison. "abc" against "abC" shows that case counts. The last two rows repeat the same text
  // in both boxes, which leaves only the code page as a reason to refuse.
  const std::vector<Attempt> attempts = {
      {{u"", u""}, u"密码不能为空", u"", true},
      {{u"abc", u""}, u"密码不能为空", u"", true},
      {{u"", u"abc"}, u"密码不能为空", u"", true},
      {{u"abc", u"abC"}, u"两次密码不相同，请重新输入", program, true},
      {{kArabic, kArabic}, NotInCodePage(GetACP()), program, true},
      {{kEmoji, kEmoji}, NotInCodePage(GetACP()), program, true},
  };
  CDialogPwdSet dialog(nullptr, u"设置密码");
  // DoModal blocks until the dialog closes, so the second lambda has to do the typing from the
  // other thread. A failed ASSERT inside it leaves only that lambda, and the checks after
  // RunDriven still run.
  INT_PTR result = RunDriven([&] { return dialog.DoModal(); }, [&](DWORD ui) {
    HWND window = WaitForDialog(ui, u"设置密码");
    ASSERT_TRUE(window);
    ExpectMasked(window, IDC_PASSWORD);
    ExpectMasked(window, IDC_CONFIRMATION);
    TryAll(window, ui, boxes, 2, attempts);
    // The accepted password contains Chinese characters, so the active code page must be able to
    // hold them for this step to close the dialog.
    SetItemText(window, IDC_PASSWORD, u"视频 pass");
    SetItemText(window, IDC_CONFIRMATION, u"视频 pass");
    Click(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Utf8(dialog.password), Utf8(u"视频 pass"));
}

// Best fit would turn a full-width letter into its ASCII one under code page 1252: refused too. A
// decrypt batch's password opens what exists and is taken as typed.
TEST(DialogPwdSet, RefusesWhatTheCodePageOnlyApproximates) {
  ASSERT_TRUE(platform::SetAnsiCodePage(1252));
  const int boxes[3] = {IDC_PASSWORD, IDC_CONFIRMATION, 0};
  const std::u16string approximated = u"\uff21bc";
  for (bool forNewContainers : {true, false}) {
    CDialogPwdSet dialog(nullptr, u"设置密码");
    dialog.forNewContainers = forNewContainers;
    INT_PTR result = RunDriven([&] { return dialog.DoModal(); }, [&](DWORD ui) {
      HWND window = WaitForDialog(ui, u"设置密码");
      ASSERT_TRUE(window);
      // Only the mode for new containers raises a refusal. In the other mode TryAll would be
      // looking for a message box that does not come.
      if (forNewContainers)
        TryAll(window, ui, boxes, 2, {{{approximated, approximated}, NotInCodePage(1252), ProgramName(), true}});
      SetItemText(window, IDC_PASSWORD, forNewContainers ? u"Abc" : approximated);
      SetItemText(window, IDC_CONFIRMATION, forNewContainers ? u"Abc" : approximated);
      Click(window, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // In the second pass the full-width letter must come back as typed: a result of "Abc" would
    // mean the password had gone through the code page.
    EXPECT_EQ(Utf8(dialog.password), Utf8(forNewContainers ? u"Abc" : approximated));
  }
  // Other tests here build their expected message from GetACP(), so 1252 must not stay in force
  // after this one.
  platform::SetAnsiCodePage(0);
}

// The journal beside the program gets a line only when it exists, and never the password.
TEST(DialogPwdSet, JournalLineOnlyWhenTheJournalExists) {
  const std::u16string journal = JournalPath();
  // A journal left by an earlier run would spoil the first half, which needs the file to be
  // absent.
  platform::DeleteFileAt(journal);
  // Each call runs a new dialog to a successful OK. Both passwords used below contain "secret", so
  // one search can find a leak of either.
  auto accept = [](const std::u16string& password) {
    CDialogPwdSet dialog(nullptr, u"设置密码");
    return RunDriven([&] { return dialog.DoModal(); }, [&](DWORD ui) {
      HWND window = WaitForDialog(ui, u"设置密码");
      ASSERT_TRUE(window);
      SetItemText(window, IDC_PASSWORD, password);
      SetItemText(window, IDC_CONFIRMATION, password);
      Click(window, IDOK);
    });
  };
  EXPECT_EQ(accept(u"first secret"), IDOK);
  EXPECT_FALSE(platform::PathExists(journal)) << "the journal is never created";

  // An empty file is enough to turn the journal on, and whatever is read from it afterwards was
  // written by the second dialog.
  ASSERT_TRUE(test_support::WriteBytes(journal, ""));
  EXPECT_EQ(accept(u"second secret"), IDOK);
  std::string text = test_support::ReadBytes(journal);
  // Deleted before the checks, so that a failure does not leave a journal for later runs.
  platform::DeleteFileAt(journal);
  EXPECT_NE(text.find("  Messager:"), std::string::npos) << text;
  // The first newline must also be the last character, which means exactly one complete line. For
  // an empty text both sides would wrap to the same value, npos, so it is the check above that
  // rules out an empty journal.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

// Gives each test a real container with the password "Secret", already open. The folder is
// declared before the container, so the container object is destroyed first.
class DialogPwdCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::MakeContainer(scratch.File(u"片段.avi.zlv"), u"片段.avi", "data", u"Secret"));
    ASSERT_TRUE(container.Open(scratch.File(u"片段.avi.zlv").c_str()));
  }
  const std::u16string caption = u"ZelVOR 解密文件";
  test_support::ScratchFolder scratch;
  CEncryptFile container;
};

TEST_F(DialogPwdCheckTest, AcceptsOnlyThePasswordThatOpensTheContainer) {
  const int boxes[3] = {IDC_PASSWORD, 0, 0};
  // A change of case and a trailing space must both fail, so the password is neither folded nor
  // trimmed before it is tried.
  const std::vector<Attempt> attempts = {
      {{u""}, u"密码不能为空", caption, true},
      {{u"secret"}, u"密码错误，请重新输入", caption, true},
      {{u"Secret "}, u"密码错误，请重新输入", caption, true},
  };
  CDialogPwdCheck dialog(nullptr, caption, &container);
  INT_PTR result = RunDriven([&] { return dialog.DoModal(); }, [&](DWORD ui) {
    HWND window = WaitForDialog(ui, caption);
    ASSERT_TRUE(window);
    EXPECT_EQ(Utf8(ItemText(window, IDC_FILE_NAME)), Utf8(u"片段.avi.zlv"));
    EXPECT_TRUE(GetWindowLongW(GetDlgItem(window, IDC_FILE_NAME), GWL_STYLE) & ES_READONLY);
    ExpectMasked(window, IDC_PASSWORD);
    TryAll(window, ui, boxes, 1, attempts);
    SetItemText(window, IDC_PASSWORD, u"Secret");
    Click(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Utf8(dialog.password), "Secret");
}

// Four ways to leave without a password. Esc is posted to the edit box as a key press, because the
// dialog manager turns it into IDCANCEL only when it comes through the message loop.
TEST_F(DialogPwdCheckTest, SkipAndTheWaysToCancel) {
  struct Way {
    const char* name;
    std::function<void(HWND)> close;
    INT_PTR expected;
  } ways[] = {
      {"跳过", [](HWND w) { Click(w, IDC_SKIP); }, IDC_SKIP},
      {"取消", [](HWND w) { Click(w, IDCANCEL); }, IDCANCEL},
      {"Esc", [](HWND w) { PostMessageW(GetDlgItem(w, IDC_PASSWORD), WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
      {"close box", [](HWND w) { PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    CDialogPwdCheck dialog(nullptr, caption, &container);
    INT_PTR result = RunDriven([&] { return dialog.DoModal(); }, [&](DWORD ui) {
      HWND window = WaitForDialog(ui, caption);
      ASSERT_TRUE(window);
      // Some text is typed first, so that an empty password afterwards proves the box was not
      // read, rather than that it was blank.
      SetItemText(window, IDC_PASSWORD, u"typed");
      way.close(window);
    });
    EXPECT_EQ(result, way.expected);
    EXPECT_TRUE(dialog.password.empty()) << "read only on OK";
  }
}

class DialogChangePwdTest : public DialogPwdCheckTest {};

TEST_F(DialogChangePwdTest, ChecksEveryFieldThenTheOldPassword) {
  const int boxes[3] = {IDC_OLD_PASSWORD, IDC_NEW_PASSWORD, IDC_NEW_CONFIRMATION};
  const std::u16string program = ProgramName();
  // The first four rows have a wrong or missing old password, yet the message is about the fields,
  // so these are checked before the container is tried. Only the last row reaches that step, and
  // its title is the file name instead of the program name.
  const std::vector<Attempt> attempts = {
      {{u"", u"", u""}, u"原密码不能为空", program, false},
      {{u"x", u"", u"n"}, u"密码不能为空", program, false},
      {{u"x", u"n", u""}, u"确认密码不能为空", program, false},
      {{u"x", u"n", u"m"}, u"两次密码不一样", program, false},
      {{u"Secret", kArabic, kArabic}, NotInCodePage(GetACP()), program, false},
      {{u"Secret", kEmoji, kEmoji}, NotInCodePage(GetACP()), program, false},
      {{u"secret", u"n", u"n"}, u"密码错误，请重新输入", u"片段.avi.zlv", false},
  };
  CDialogChangePwd dialog(nullptr, scratch.File(u"片段.avi.zlv"));
  // This dialog gets a path, not the open object, so the fixture lets go of the file before the
  // dialog needs it.
  container.Close();
  INT_PTR result = RunDriven([&] { return dialog.DoModal(); }, [&](DWORD ui) {
    HWND window = WaitForDialog(ui, u"Dialog");
    ASSERT_TRUE(window);
    for (int id : boxes) ExpectMasked(window, id);
    TryAll(window, ui, boxes, 3, attempts);
    SetItemText(window, IDC_OLD_PASSWORD, u"Secret");
    SetItemText(window, IDC_NEW_PASSWORD, u"新的");
    SetItemText(window, IDC_NEW_CONFIRMATION, u"新的");
    Click(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Utf8(dialog.oldPassword), "Secret");
  EXPECT_EQ(Utf8(dialog.newPassword), Utf8(u"新的"));
}

// A container made when a password's characters still became '?' opens with the same typed text:
// only the new password must fit the code page.
TEST_F(DialogChangePwdTest, OldPasswordTheCodePageLostStillOpens) {
  // The Arabic word has five letters and a Chinese code page has none of them, so each becomes '?'
  // and the stored password is five question marks.
  ASSERT_TRUE(test_support::MakeContainer(scratch.File(u"旧.zlv"), u"旧", "data", u"?????"));
  CDialogChangePwd dialog(nullptr, scratch.File(u"旧.zlv"));
  INT_PTR result = RunDriven([&] { return dialog.DoModal(); }, [&](DWORD ui) {
    HWND window = WaitForDialog(ui, u"Dialog");
    ASSERT_TRUE(window);
    SetItemText(window, IDC_OLD_PASSWORD, kArabic);
    SetItemText(window, IDC_NEW_PASSWORD, u"新的");
    SetItemText(window, IDC_NEW_CONFIRMATION, u"新的");
    Click(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
}

// The file is never created, so there is nothing to test the old password against, and the dialog
// closes with IDOK once the new password passes its own checks.
TEST_F(DialogChangePwdTest, ContainerThatCannotBeOpenedAcceptsAnyOldPassword) {
  CDialogChangePwd dialog(nullptr, scratch.File(u"missing.zlv"));
  INT_PTR result = RunDriven([&] { return dialog.DoModal(); }, [&](DWORD ui) {
    HWND window = WaitForDialog(ui, u"Dialog");
    ASSERT_TRUE(window);
    SetItemText(window, IDC_OLD_PASSWORD, u"whatever");
    SetItemText(window, IDC_NEW_PASSWORD, u"n");
    SetItemText(window, IDC_NEW_CONFIRMATION, u"n");
    Click(window, IDOK);
  });
  EXPECT_EQ(result, IDOK);
}

}  // namespace
