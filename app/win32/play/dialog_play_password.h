#pragma once
// CDialogPlayPassword asks for the password of a container zelvor.exe play is to serve, as the
// player plug-in's dialog asks: the file name, a masked password box, 确定 and 取消. 确定 ends
// it only with a password that opens(password) accepts; a wrong one gets the program's message
// and the dialog stays open. DoModal returns IDOK, IDCANCEL or -1.
#include <functional>
#include <string>

#include "gui/win32/dialog.h"

class CDialogPlayPassword : public CDialog {
 public:
  using PasswordTest = std::function<bool(const std::u16string&)>;
  CDialogPlayPassword(HWND owner, const std::u16string& fileName, PasswordTest opens);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  std::u16string m_fileName;
  PasswordTest m_opens;
};
