/*
 * Picks an owner for a dialog among the windows of this process that belong to other threads: the
 * foreground window if it qualifies, else the first visible and enabled one enumerated, and either
 * only if it answers a test message.
 */
#include "player/win32/player_window.h"

namespace {

constexpr UINT kAnswerTimeoutMs = 2000;

bool IsOurs(HWND window) {
  DWORD process = 0;
  DWORD thread = GetWindowThreadProcessId(window, &process);
  return process == GetCurrentProcessId() && thread != GetCurrentThreadId();
}

BOOL CALLBACK TakeFirstVisible(HWND window, LPARAM found) {
  if (!IsOurs(window) || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

bool Answers(HWND window) {
  DWORD_PTR answer = 0;
  // WM_NULL asks nothing of the receiver; a return of 0 means a timeout or failure, so the content
  // of answer is not needed.
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kAnswerTimeoutMs, &answer) != 0;
}

}  // namespace

HWND FindPlayerWindow() {
  HWND window = GetForegroundWindow();
  if (window == nullptr || !IsOurs(window)) {
    window = nullptr;
    EnumWindows(TakeFirstVisible, reinterpret_cast<LPARAM>(&window));  // top of the z-order first
  }
  return window != nullptr && Answers(window) ? window : nullptr;
}
