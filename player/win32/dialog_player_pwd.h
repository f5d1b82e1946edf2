#pragma once
// CDialogPlayerPwd asks for the password of the container a player is opening, in the style of
// the program's container-password dialog: the file name, a masked password box, 确定 and 取消.
// 确定 ends it only with a password that opens the container (opens(password) tests it and,
// when it matches, makes the container ready); a wrong one gets the program's message and the
// dialog stays open. DoModal returns IDOK, IDCANCEL or -1 when the dialog could not be made.
#include <functional>
#include <string>

#include "gui/win32/dialog.h"

class CDialogPlayerPwd : public CDialog {
 public:
  using PasswordTest = std::function<bool(const std::u16string&)>;

  CDialogPlayerPwd(HWND owner, const std::u16string& fileName, PasswordTest opens);

  // Called with the dialog's window once it is shown, so that another thread can close it.
  std::function<void(HWND)> shown;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  std::u16string m_fileName;
  PasswordTest m_opens;
};
