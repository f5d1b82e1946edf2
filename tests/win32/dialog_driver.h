#pragma once
// Driving real dialogs from a second thread of a test. The test's main thread runs the
// dialog's modal loop; the script finds the thread's visible dialogs, types into them, posts
// clicks and reads and answers message boxes, much as a user would.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace gui_test {

constexpr int kWaitMs = 15000;

// The enabled, visible dialog or message box of the thread: the one the user would face
// (an open message box disables its owner). Null when there is none yet.
HWND ActiveDialog(DWORD threadId);
// Waits for the active dialog; with a title, for one titled so. Null after the time-out.
HWND WaitForDialog(DWORD threadId, int timeoutMs = kWaitMs);
// Waits for an active dialog other than the one given: a box or dialog it opens.
HWND WaitForDialogOver(DWORD threadId, HWND under, int timeoutMs = kWaitMs);
HWND WaitForDialog(DWORD threadId, const std::u16string& title, int timeoutMs = kWaitMs);
// Waits until the window is gone or hidden.
bool WaitGone(HWND window, int timeoutMs = kWaitMs);
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs);

std::u16string WindowText(HWND window);
std::u16string ItemText(HWND dialog, int id);
// An edit box's text: asked for with WM_GETTEXT, since GetWindowText does not ask a window of
// another process.
std::u16string EditText(HWND dialog, int id);
void SetItemText(HWND dialog, int id, const std::u16string& text);
// Posts a click: a sent one would block while the handler shows a message box.
void Click(HWND dialog, int id);

struct MessageBoxSeen {
  std::u16string title;
  std::u16string text;
  HICON icon = nullptr;  // compare with SystemIcon
};
MessageBoxSeen ReadMessageBox(HWND box);
HICON SystemIcon(LPCWSTR id);  // IDI_WARNING, ...
// Waits for a message box in front of owner (the window that showed it), reads it, answers
// with the button and waits until it is gone.
MessageBoxSeen AnswerMessageBox(DWORD threadId, HWND owner, int button);

// Runs modal() on this thread while script(thread id of this thread) drives it from another.
// Windows still open 5 s after the script ends are closed and reported as a failure.
INT_PTR RunDriven(const std::function<INT_PTR()>& modal, const std::function<void(DWORD)>& script);

std::string Utf8(const std::u16string& text);

// A DROPFILES block of these paths (wide, double-NUL-terminated) in movable global memory, as
// Explorer hands over a drop or a CF_HDROP; the caller owns it.
HGLOBAL MakeDropFiles(const std::vector<std::u16string>& paths);

}  // namespace gui_test
