/*
 * Polls the windows of a UI thread from a second thread, so that a test can act on a modal dialog
 * while the dialog's own loop runs. The waiting calls repeat FindDialog through WaitUntil until a
 * window matches or the time runs out. RunDriven ties the two threads together: it hands the UI
 * thread's id to the script, runs the modal call, and tells the driver through an atomic flag that
 * the call has returned.
 */
#include "tests/win32/dialog_driver.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/path.h"

namespace gui_test {

namespace {

constexpr int kMessageBoxIcon = 0x0440;  // the icon static of a system message box

struct Search {
  const std::u16string* title;
  HWND except;
  HWND found;
};

// Returning TRUE goes on to the next window and FALSE stops at the first match. #32770 is the
// system's class for dialogs and message boxes, so windows of other classes are passed over.
BOOL CALLBACK TestWindow(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  wchar_t className[32] = {};
  GetClassNameW(window, className, 32);
  if (wcscmp(className, L"#32770") != 0 || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  if (window == search->except || (search->title && WindowText(window) != *search->title)) return TRUE;
  search->found = window;
  return FALSE;
}

HWND FindDialog(DWORD threadId, const std::u16string* title, HWND except = nullptr) {
  Search search{title, except, nullptr};
  EnumThreadWindows(threadId, TestWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitFor(DWORD threadId, const std::u16string* title, int timeoutMs, HWND except = nullptr) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindDialog(threadId, title, except)) != nullptr; }, timeoutMs);
  return found;
}

}  // namespace

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

HWND ActiveDialog(DWORD threadId) { return FindDialog(threadId, nullptr); }
HWND WaitForDialog(DWORD threadId, int timeoutMs) { return WaitFor(threadId, nullptr, timeoutMs); }
HWND WaitForDialogOver(DWORD threadId, HWND under, int timeoutMs) {
  return WaitFor(threadId, nullptr, timeoutMs, under);
}
HWND WaitForDialog(DWORD threadId, const std::u16string& title, int timeoutMs) {
  return WaitFor(threadId, &title, timeoutMs);
}

bool WaitGone(HWND window, int timeoutMs) {
  return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

// The condition is tested before the clock, so it runs once even with a time-out of 0. The
// unsigned difference survives the wrap of GetTickCount: from 0xFFFFFFF0 to 0x10 it is 0x20, 32
// ms.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  for (DWORD start = GetTickCount(); !condition();) {
    if (GetTickCount() - start > static_cast<DWORD>(timeoutMs)) return false;
    Sleep(10);
  }
  return true;
}

std::u16string WindowText(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return reinterpret_cast<const char16_t*>(text);
}

std::u16string ItemText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

std::u16string EditText(HWND dialog, int id) {
  wchar_t text[1024] = {};
  SendDlgItemMessageW(dialog, id, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  return reinterpret_cast<const char16_t*>(text);
}

void SetItemText(HWND dialog, int id, const std::u16string& text) {
  SetDlgItemTextW(dialog, id, reinterpret_cast<const wchar_t*>(text.c_str()));
}

void Click(HWND dialog, int id) { PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

MessageBoxSeen ReadMessageBox(HWND box) {
  MessageBoxSeen seen;
  seen.title = WindowText(box);
  seen.text = ItemText(box, 0xFFFF);
  seen.icon = reinterpret_cast<HICON>(SendDlgItemMessageW(box, kMessageBoxIcon, STM_GETICON, 0, 0));
  return seen;
}

HICON SystemIcon(LPCWSTR id) { return LoadIconW(nullptr, id); }

MessageBoxSeen AnswerMessageBox(DWORD threadId, HWND owner, int button) {
  HWND box = WaitForDialogOver(threadId, owner);
  if (!box) {
    ADD_FAILURE() << "no message box";
    return MessageBoxSeen();
  }
  // Read before the click, since the texts can't be fetched once the box is destroyed.
  MessageBoxSeen seen = ReadMessageBox(box);
  Click(box, button);
  EXPECT_TRUE(WaitGone(box)) << "message box " << Utf8(seen.text) << " stayed open";
  return seen;
}

INT_PTR RunDriven(const std::function<INT_PTR()>& modal, const std::function<void(DWORD)>& script) {
  DWORD uiThread = GetCurrentThreadId();
  std::atomic<bool> modalEnded{false};
  std::thread driver([&] {
    script(uiThread);
    if (WaitUntil([&] { return modalEnded.load(); }, 5000)) return;
    int leftovers = 0;
    // Closing one window may uncover another, such as the owner of a message box, so the search
    // repeats until modal() has returned or more than 20 windows have been reported.
    while (!modalEnded) {
      if (HWND open = ActiveDialog(uiThread)) {
        ADD_FAILURE() << "window left open: " << Utf8(WindowText(open));
        PostMessageW(open, WM_CLOSE, 0, 0);
        WaitGone(open, 2000);
        ++leftovers;
      }
      Sleep(20);
      if (leftovers > 20) break;
    }
  });
  INT_PTR result = modal();
  // Set before the join: the driver's waits end on this flag, so joining first could block for
  // ever.
  modalEnded = true;
  driver.join();
  return result;
}

HGLOBAL MakeDropFiles(const std::vector<std::u16string>& paths) {
  std::u16string list;
  for (const std::u16string& path : paths) list += path + u'\0';
  list += u'\0';
  HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(char16_t));
  if (block == nullptr) return nullptr;
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  // The list starts right behind the header, at the offset pFiles gives. Paths "a" and "bc" make
  // a, NUL, b, c, NUL, NUL: 6 units, 12 bytes.
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(drop + 1, list.data(), list.size() * sizeof(char16_t));
  GlobalUnlock(block);
  return block;
}

}  // namespace gui_test
