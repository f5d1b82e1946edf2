/*
 * Turns a password verdict into a message box with only an OK button, and with an icon only for
 * kWarning.
 */
#include "batch/win32/password_verdict_box.h"

#include "gui/win32/message_box.h"

void ShowVerdict(HWND owner, const PasswordVerdict& verdict) {
  UINT icon = verdict.icon == MessageIcon::kWarning ? MB_ICONWARNING : 0;
  ShowMessageBox(owner, verdict.text, verdict.title, MB_OK | icon);
}
