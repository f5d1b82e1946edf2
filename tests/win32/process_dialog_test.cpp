// The progress dialog with its real driver, jobs and files, driven from a second thread.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "gui/resources/resource.h"
#include "batch/win32/dialog_process.h"
#include "batch/zelvor_args.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tests/batch/container_fixture.h"
#include "tests/batch/small_disk.h"
#include "tests/test_support.h"
#include "tests/win32/dialog_driver.h"

namespace {

using namespace gui_test;
using test_support::ReadBytes;

// A sparse source long enough that the job is still at work whatever the cipher's speed (at
// several GB/s it takes many seconds, far past the tests' cancel); the tests that use it cancel
// the batch in the end, and only what was written until then reaches the disk.
constexpr uint64_t kLongFile = 64ull << 30;

// Every title the thread's dialogs are given while a batch runs, in order.
class TitleRecorder {
 public:
  // The target is set before the hook exists, so Record cannot run without one. The hook covers
  // only the calling thread, so the recorder must be created on the thread that runs the dialog.
  TitleRecorder() { s_self = this, m_hook = SetWindowsHookExW(WH_CALLWNDPROC, Record, nullptr, GetCurrentThreadId()); }
  ~TitleRecorder() {
    UnhookWindowsHookEx(m_hook);
    s_self = nullptr;
  }
  // Returns a copy made under the lock, so the caller's list does not change if more titles
  // arrive.
  std::vector<std::string> FileTitles() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_titles;
  }

 private:
  static LRESULT CALLBACK Record(int code, WPARAM wParam, LPARAM lParam) {
    auto* message = reinterpret_cast<CWPSTRUCT*>(lParam);
    // Labels and other windows receive WM_SETTEXT too. Only a window that contains the pause
    // button is the progress dialog, so password dialogs and message boxes are left out. For this
    // message lParam points to the new text.
    if (code == HC_ACTION && message->message == WM_SETTEXT && GetDlgItem(message->hwnd, IDC_PAUSE)) {
      std::lock_guard<std::mutex> lock(s_self->m_mutex);
      s_self->m_titles.push_back(Utf8(reinterpret_cast<const char16_t*>(message->lParam)));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  // A hook procedure gets no user data, so it finds its recorder through this pointer. Only one
  // recorder may therefore exist at a time.
  static TitleRecorder* s_self;
  HHOOK m_hook;
  std::mutex m_mutex;
  std::vector<std::string> m_titles;
};
TitleRecorder* TitleRecorder::s_self = nullptr;

// The progress window, shown, whether or not a message box is in front of it. The dialog manager
// shows it at its first idle moment; a job that fails at once can have its message box up before
// that (on a loaded machine the first message the dialog takes may be its poll timer), so a test
// of such a job asks for the window shown or not.
HWND WaitForProgress(DWORD uiThread, bool shown = true) {
  // EnumThreadWindows takes a plain function pointer, so the lambda cannot capture anything, and
  // both the condition and the result travel through its LPARAM.
  struct Search {
    bool shown;
    HWND found;
  } search{shown, nullptr};
  WaitUntil([&] {
    EnumThreadWindows(uiThread, [](HWND w, LPARAM data) {
      auto* search = reinterpret_cast<Search*>(data);
      // TRUE moves on to the next window; FALSE below ends the enumeration at the first match.
      if ((search->shown && !IsWindowVisible(w)) || !GetDlgItem(w, IDC_PAUSE)) return TRUE;
      search->found = w;
      return FALSE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  });
  // Still null if the wait ended without a match, which is why callers assert the result before
  // using it.
  return search.found;
}

// From the folder entry: the job holds its output open without sharing.
uint64_t SizeOf(const std::u16string& path) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(reinterpret_cast<const wchar_t*>(path.c_str()), &entry);
  // A missing file counts as size 0, so a wait for a size above 0 covers both an output not yet
  // created and one still empty.
  if (search == INVALID_HANDLE_VALUE) return 0;
  FindClose(search);
  return (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

// Keeps the sources in the scratch folder and the outputs in a subfolder of it, so that an output
// does not collide with its own source.
class ProcessDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    out = scratch.File(u"out");
    ASSERT_TRUE(platform::CreateFolder(out));
  }
  std::u16string Source(const std::u16string& name, const std::string& bytes) {
    std::u16string path = scratch.File(name);
    EXPECT_TRUE(test_support::WriteBytes(path, bytes));
    return path;
  }
  std::u16string LongSource(const std::u16string& name) {
    std::u16string path = scratch.File(name);
    EXPECT_TRUE(test_support::MakeSparseFile(path, kLongFile, "tail"));
    return path;
  }
  std::u16string Out(const std::u16string& name) const { return platform::JoinPath(out, name); }
  CZelvorArgs Request(std::vector<std::u16string> files, bool encrypt, const std::u16string& folder) const {
    CZelvorArgs request;
    request.files = std::move(files);
    request.outputFolder = folder;
    // ContainerPasswordTest stores its first container under this same password, so changing it
    // here alone would make that file ask for one.
    request.password = u"batch 密码";
    request.encrypt = encrypt;
    return request;
  }
  // Each run gets a new dialog, created on the thread that shows it. The dialog keeps only a
  // pointer to the request. A temporary passed by a caller is still valid, because it lives until
  // the full expression ends and the call blocks until the dialog has closed.
  INT_PTR Run(const CZelvorArgs& request, const std::function<void(DWORD)>& script) {
    return RunDriven([&] {
      CDialogProcess dialog;
      dialog.args = &request;
      return dialog.DoModal();
    }, script);
  }

  test_support::ScratchFolder scratch;
  std::u16string out;
};

TEST_F(ProcessDialogTest, EncryptsThenDecryptsThreeFiles) {
  // The lengths are a single byte, one byte more than 20 KiB, and a longer file that is no
  // multiple of 1024, so a cipher or buffer that only handled full blocks would show up.
  const std::string bytes[3] = {"x", test_support::PatternBytes(20481, 1), test_support::PatternBytes(300000, 2)};
  std::vector<std::u16string> sources = {Source(u"a.avi", bytes[0]), Source(u"视频 b.avi", bytes[1]),
                                         Source(u"c.mkv", bytes[2])};
  std::string labels[2];
  {
    // The inner scope ends this recorder before the decrypting half creates its own; two at once
    // would share the static pointer.
    TitleRecorder titles;
    INT_PTR result = Run(Request(sources, true, out), [&](DWORD ui) {
      HWND progress = WaitForProgress(ui);
      ASSERT_TRUE(progress);
      labels[0] = Utf8(ItemText(progress, IDC_KIND));
      labels[1] = Utf8(ItemText(progress, IDC_ACTION));
      EXPECT_TRUE(GetWindowLongW(progress, GWL_EXSTYLE) & WS_EX_TOPMOST);
    });
    EXPECT_EQ(result, IDOK);
    // The whole list is compared, so a repeated title, a missing one or a different order fails as
    // well.
    EXPECT_EQ(titles.FileTitles(), (std::vector<std::string>{"正在加密 a.avi", "正在加密 视频 b.avi", "正在加密 c.mkv"}));
    EXPECT_EQ(labels[0], "原文件");
    EXPECT_EQ(labels[1], "正在加密");
  }
  std::vector<std::u16string> containers = {Out(u"a.avi.zlv"), Out(u"视频 b.avi.zlv"), Out(u"c.mkv.zlv")};
  // Decrypting into the folder of the sources would meet the original files and bring up the
  // overwrite question.
  const std::u16string back = scratch.File(u"back");
  ASSERT_TRUE(platform::CreateFolder(back));
  TitleRecorder titles;
  INT_PTR result = Run(Request(containers, false, back), [&](DWORD ui) {
    HWND progress = WaitForProgress(ui);
    ASSERT_TRUE(progress);
    labels[0] = Utf8(ItemText(progress, IDC_KIND));
    labels[1] = Utf8(ItemText(progress, IDC_ACTION));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(titles.FileTitles(),
            (std::vector<std::string>{"正在解密 a.avi.zlv", "正在解密 视频 b.avi.zlv", "正在解密 c.mkv.zlv"}));
  EXPECT_EQ(labels[0], "加密文件");
  EXPECT_EQ(labels[1], "正在解密");
  EXPECT_EQ(ReadBytes(platform::JoinPath(back, u"a.avi")), bytes[0]);
  EXPECT_EQ(ReadBytes(platform::JoinPath(back, u"视频 b.avi")), bytes[1]);
  EXPECT_EQ(ReadBytes(platform::JoinPath(back, u"c.mkv")), bytes[2]);
}

TEST_F(ProcessDialogTest, EmptyRequestNeverShowsTheWindow) {
  TitleRecorder titles;
  bool shown = false;
  // Nothing is expected to appear, so this wait is given its own limit and has to come back
  // without a window.
  INT_PTR result = Run(Request({}, true, out), [&](DWORD ui) { shown = WaitForDialog(ui, 500) != nullptr; });
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(titles.FileTitles().empty());
}

// Paused, neither the output nor the display moves; continue goes on from there.
TEST_F(ProcessDialogTest, PauseHoldsTheProgressAndContinueResumes) {
  std::u16string source = LongSource(u"long.avi");
  INT_PTR result = Run(Request({source}, true, out), [&](DWORD ui) {
    HWND progress = WaitForProgress(ui);
    ASSERT_TRUE(progress);
    EXPECT_EQ(Utf8(ItemText(progress, IDC_PAUSE)), "暂停");
    Click(progress, IDC_PAUSE);
    // The caption names what the next click will do, so "继续" is the sign that the pause has been
    // taken. Sampling the values before this point could catch the job still moving.
    ASSERT_TRUE(WaitUntil([&] { return ItemText(progress, IDC_PAUSE) == u"继续"; }));
    uint64_t written = SizeOf(Out(u"long.avi.zlv.partial"));
    std::u16string percent = ItemText(progress, IDC_FILE_PERCENT), elapsed = ItemText(progress, IDC_ELAPSED);
    // Longer than one second, so an elapsed time shown in whole seconds would have changed if the
    // clock were still running.
    Sleep(1200);
    EXPECT_EQ(SizeOf(Out(u"long.avi.zlv.partial")), written);
    EXPECT_EQ(Utf8(ItemText(progress, IDC_FILE_PERCENT)), Utf8(percent));
    EXPECT_EQ(Utf8(ItemText(progress, IDC_ELAPSED)), Utf8(elapsed));
    // A finished job would also stand still, so this makes sure that it was the pause that stopped
    // it.
    EXPECT_LT(written, kLongFile) << "paused before the end";
    Click(progress, IDC_PAUSE);
    EXPECT_TRUE(WaitUntil([&] { return ItemText(progress, IDC_PAUSE) == u"暂停"; }));
    // The output and the display are waited for separately, since they need not move at the same
    // moment.
    EXPECT_TRUE(WaitUntil([&] { return SizeOf(Out(u"long.avi.zlv.partial")) > written; }));
    EXPECT_TRUE(WaitUntil([&] { return ItemText(progress, IDC_ELAPSED) != elapsed; }));
    Click(progress, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(platform::PathExists(Out(u"long.avi.zlv")));
  EXPECT_FALSE(platform::PathExists(Out(u"long.avi.zlv.partial")));
}

// Closing the window in any way mid-file cancels: the partial output goes, earlier ones stay.
TEST_F(ProcessDialogTest, ClosingMidFileDeletesThePartialOutput) {
  // GetFocus answers only for the calling thread, which here is the driver and not the dialog's
  // thread, so Esc normally goes to the 后台 button. Posting it lets the dialog manager see the key.
  struct Way {
    const char* name;
    std::function<void(HWND)> close;
  } ways[] = {
      {"取消", [](HWND w) { Click(w, IDCANCEL); }},
      {"Esc", [](HWND w) { PostMessageW(GetFocus() ? GetFocus() : GetDlgItem(w, IDC_BACKGROUND), WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"close box", [](HWND w) { PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  // The short file finishes first and must survive; the long one is the file that gets
  // interrupted.
  std::vector<std::u16string> sources = {Source(u"short.avi", "short"), LongSource(u"long.avi")};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    INT_PTR result = Run(Request(sources, true, out), [&](DWORD ui) {
      HWND progress = WaitForProgress(ui);
      ASSERT_TRUE(progress);
      ASSERT_TRUE(WaitUntil([&] { return WindowText(progress) == u"正在加密 long.avi"; }));
      // The title can change before anything is written. Waiting for some bytes ensures that there
      // is a partial output to delete.
      ASSERT_TRUE(WaitUntil([&] { return SizeOf(Out(u"long.avi.zlv.partial")) > 0; }));
      way.close(progress);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(platform::PathExists(Out(u"long.avi.zlv")));
    EXPECT_FALSE(platform::PathExists(Out(u"long.avi.zlv.partial")));
    EXPECT_TRUE(platform::PathExists(Out(u"short.avi.zlv")));
    // If the finished file stayed, the next round would stop at the overwrite question, which this
    // script does not answer.
    platform::DeleteFileAt(Out(u"short.avi.zlv"));
  }
}

TEST_F(ProcessDialogTest, OverwriteQuestionYesNoCancel) {
  std::u16string source = Source(u"a.avi", "plain data");
  const std::u16string existing = Out(u"a.avi.zlv");
  // Yes replaces the old file. No keeps it and writes a.avi(1).zlv, with the number before the
  // last extension. Cancel does neither.
  struct Case {
    int answer;
    bool replaced;
    bool numbered;
  } cases[] = {{IDYES, true, false}, {IDNO, false, true}, {IDCANCEL, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each round starts from the same state: an old output with known content and no numbered file
    // from the round before.
    ASSERT_TRUE(test_support::WriteBytes(existing, "old"));
    platform::DeleteFileAt(Out(u"a.avi(1).zlv"));
    TitleRecorder titles;
    MessageBoxSeen seen;
    INT_PTR result = Run(Request({source}, true, out), [&](DWORD ui) { seen = AnswerMessageBox(ui, nullptr, c.answer); });
    // Even Cancel gives IDOK here: it answers the question about this file and is not the Cancel
    // button of the progress window.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Utf8(seen.text), "文件已经存在，是否进行覆盖");
    EXPECT_EQ(Utf8(seen.title), Utf8(existing));
    EXPECT_EQ(seen.icon, nullptr);
    EXPECT_EQ(ReadBytes(existing) != "old", c.replaced);
    EXPECT_EQ(platform::PathExists(Out(u"a.avi(1).zlv")), c.numbered);
    // One title is expected when the job runs and none when it does not.
    EXPECT_EQ(titles.FileTitles().size(), c.answer == IDCANCEL ? 0u : 1u) << "Cancel: the window never shows";
  }
}

// "是" to the overwrite question and then a job that does not finish (a full disk, the dialog's
// Cancel): the old output is as it was. Without an old output nothing is left. Either way no
// partial output remains.
TEST_F(ProcessDialogTest, OldOutputSurvivesAJobThatDoesNotFinish) {
  struct Case {
    const char* what;
    bool oldOutput;
    bool diskFull;
  } cases[] = {{"yes, then the disk is full", true, true},
               {"yes, then cancel", true, false},
               {"no old output, then cancel", false, false}};
  // GTEST_SKIP returns from the test at once, so the row is only noted here and reported after the
  // remaining rows have run.
  const char* skipped = nullptr;  // the disk-full row, where no small disk can be mounted
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::SmallDisk disk(1024);
    if (c.diskFull && !disk.mounted()) {
      skipped = c.what;
      continue;
    }
    std::u16string folder = c.diskFull ? disk.path() : out;
    // The full-disk row needs 3 MiB of real data, more than the small disk can take. The cancel
    // rows need a job that is still running when the click arrives.
    std::u16string source = c.diskFull ? Source(u"big.avi", test_support::PatternBytes(3 << 20, 8)) : LongSource(u"long.avi");
    std::u16string output = platform::JoinPath(folder, platform::FileNamePart(source) + u".zlv");
    if (c.oldOutput) {
      ASSERT_TRUE(test_support::WriteBytes(output, "old"));
    }
    Run(Request({source}, true, folder), [&](DWORD ui) {
      // The question appears only if an old output exists, so the row without one must not look
      // for it.
      if (c.oldOutput) AnswerMessageBox(ui, nullptr, IDYES);
      // On a full disk the error box may be up before the window is shown, so only the cancel rows
      // insist on a visible window.
      HWND progress = WaitForProgress(ui, !c.diskFull);
      ASSERT_TRUE(progress);
      if (c.diskFull) {
        AnswerMessageBox(ui, progress, IDOK);
        return;
      }
      ASSERT_TRUE(WaitUntil([&] { return SizeOf(output + u".partial") > 0; }));
      Click(progress, IDCANCEL);
    });
    // A missing file reads as an empty string, so the next line is needed to tell it from an empty
    // file that was left behind.
    EXPECT_EQ(ReadBytes(output), c.oldOutput ? "old" : "");
    EXPECT_EQ(platform::PathExists(output), c.oldOutput);
    EXPECT_FALSE(platform::PathExists(output + u".partial"));
    // The two cancel rows use the same output path, and the last one must begin without an old
    // output.
    platform::DeleteFileAt(output);
  }
  if (skipped)
    GTEST_SKIP() << "the other rows ran; skipped \"" << skipped
                 << "\": no small disk, mounting a tmpfs is not permitted here";
}

// The first container opens with the batch password, while the other two have their own, so the
// first password dialog to appear belongs to y.avi.zlv.
class ContainerPasswordTest : public ProcessDialogTest {
 protected:
  void SetUp() override {
    // The base class creates the output folder, and overriding SetUp would otherwise drop that
    // step.
    ProcessDialogTest::SetUp();
    for (const char16_t* name : {u"x.avi", u"y.avi", u"z.avi"}) {
      std::u16string stored = name;
      ASSERT_TRUE(test_support::MakeContainer(scratch.File(stored + u".zlv"), stored, "bytes of " + Utf8(stored),
                                              stored == u"x.avi" ? u"batch 密码" : u"own"));
      containers.push_back(scratch.File(stored + u".zlv"));
    }
  }
  std::vector<std::u16string> containers;
  const std::u16string caption = u"ZelVOR 解密文件";
};

TEST_F(ContainerPasswordTest, WrongPasswordThenRightOneThenSkip) {
  INT_PTR result = Run(Request(containers, false, out), [&](DWORD ui) {
    HWND asking = WaitForDialog(ui, caption);
    ASSERT_TRUE(asking);
    EXPECT_EQ(Utf8(ItemText(asking, IDC_FILE_NAME)), "y.avi.zlv");
    SetItemText(asking, IDC_PASSWORD, u"wrong");
    Click(asking, IDOK);
    // The password dialog stays open behind the message, so the right password is typed into the
    // same window afterwards.
    MessageBoxSeen seen = AnswerMessageBox(ui, asking, IDOK);
    EXPECT_EQ(Utf8(seen.text), "密码错误，请重新输入");
    EXPECT_EQ(Utf8(seen.title), Utf8(caption));
    EXPECT_EQ(seen.icon, SystemIcon(IDI_WARNING));
    SetItemText(asking, IDC_PASSWORD, u"own");
    Click(asking, IDOK);
    // The next password dialog has the same caption, so without this wait the search could return
    // the one that is just closing.
    ASSERT_TRUE(WaitGone(asking));
    HWND next = WaitForDialog(ui, caption);
    ASSERT_TRUE(next);
    EXPECT_EQ(Utf8(ItemText(next, IDC_FILE_NAME)), "z.avi.zlv");
    Click(next, IDC_SKIP);
  });
  // A skipped file does not turn the result into a failure: the batch still ends with IDOK.
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(ReadBytes(Out(u"x.avi")), "bytes of x.avi");
  EXPECT_EQ(ReadBytes(Out(u"y.avi")), "bytes of y.avi");
  EXPECT_FALSE(platform::PathExists(Out(u"z.avi")));
}

TEST_F(ContainerPasswordTest, CancelEndsTheBatch) {
  INT_PTR result = Run(Request(containers, false, out), [&](DWORD ui) {
    HWND asking = WaitForDialog(ui, caption);
    ASSERT_TRUE(asking);
    Click(asking, IDCANCEL);
  });
  // Cancel in the password dialog also ends with IDOK, unlike Cancel in the progress window. The
  // file finished before it stays, and z.avi is not asked about.
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(ReadBytes(Out(u"x.avi")), "bytes of x.avi");
  EXPECT_FALSE(platform::PathExists(Out(u"y.avi")));
  EXPECT_FALSE(platform::PathExists(Out(u"z.avi")));
}

TEST_F(ProcessDialogTest, DiskFullEndsTheBatchAndDeletesThePartialOutput) {
  test_support::SmallDisk disk(1024);
  if (!disk.mounted()) GTEST_SKIP() << "no small disk: mounting a tmpfs is not permitted here";
  // The second source has only four bytes and would fit once the partial output is gone, so its
  // absence shows that the batch stopped and did not merely skip the big file.
  std::vector<std::u16string> sources = {Source(u"big.avi", test_support::PatternBytes(3 << 20, 7)),
                                         Source(u"next.avi", "next")};
  MessageBoxSeen seen;
  INT_PTR result = Run(Request(sources, true, disk.path()), [&](DWORD ui) {
    // The job can fail before the window is first shown, so it is accepted hidden.
    HWND progress = WaitForProgress(ui, false);
    ASSERT_TRUE(progress);
    seen = AnswerMessageBox(ui, progress, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Utf8(seen.text), "磁盘空间不足");
  EXPECT_EQ(Utf8(seen.title), "磁盘错误");
  EXPECT_EQ(seen.icon, nullptr);
  EXPECT_FALSE(platform::PathExists(platform::JoinPath(disk.path(), u"big.avi.zlv")));
  EXPECT_FALSE(platform::PathExists(platform::JoinPath(disk.path(), u"next.avi.zlv")));
}

// Enter presses 后台, which minimises the window; 详细信息 shows the batch so far. Neither stops
// the job.
TEST_F(ProcessDialogTest, BackgroundAndDetailsLeaveTheBatchRunning) {
  // The finished first file gives the details a completed entry, and the long one keeps the job
  // busy while the windows are tried.
  std::vector<std::u16string> sources = {Source(u"first.avi", "first"), LongSource(u"long.avi")};
  std::string details;
  INT_PTR result = Run(Request(sources, true, out), [&](DWORD ui) {
    HWND progress = WaitForProgress(ui);
    ASSERT_TRUE(progress);
    ASSERT_TRUE(WaitUntil([&] { return WindowText(progress) == u"正在加密 long.avi"; }));
    // The key is posted to the button itself, so the test does not depend on which control has the
    // focus.
    PostMessageW(GetDlgItem(progress, IDC_BACKGROUND), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(progress) != FALSE; }));
    PostMessageW(progress, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsIconic(progress); }));
    // IDOK is the id of the details button in this dialog, so clicking it opens a second window
    // and does not close the first.
    Click(progress, IDOK);
    HWND shown = WaitForDialogOver(ui, progress);
    ASSERT_TRUE(shown);
    EXPECT_EQ(Utf8(WindowText(shown)), "详细信息");
    details = Utf8(ItemText(shown, IDC_DETAILS_TEXT));
    PostMessageW(shown, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(WaitGone(shown));
    // Measured after the details window has closed, so the growth that follows was not written
    // earlier.
    uint64_t written = SizeOf(Out(u"long.avi.zlv.partial"));
    EXPECT_TRUE(WaitUntil([&] { return SizeOf(Out(u"long.avi.zlv.partial")) > written; })) << "the job goes on";
    EXPECT_TRUE(IsWindowVisible(progress));
    Click(progress, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
  // The text was taken while the long file was in progress, so it must show one finished file, the
  // current one, and the line for the first.
  EXPECT_NE(details.find("已完成 1 个文件"), std::string::npos) << details;
  EXPECT_NE(details.find("当前：正在加密 long.avi"), std::string::npos) << details;
  EXPECT_NE(details.find("正在加密 first.avi：完成"), std::string::npos) << details;
  EXPECT_TRUE(platform::PathExists(Out(u"first.avi.zlv")));
}

}  // namespace
