#pragma once
// CDialogChangePwd asks for a container's old password and a new one typed twice. After IDOK
// the caller reads oldPassword and newPassword.
#include <string>

#include "gui/win32/dialog.h"

class CDialogChangePwd : public CDialog {
 public:
  CDialogChangePwd(HWND parent, const std::u16string& containerPath);
  ~CDialogChangePwd() override;

  std::u16string containerPath;
  std::u16string oldPassword;
  std::u16string newPassword;
  std::u16string confirmation;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { OnOkClicked(); }

 private:
  void DoDataExchange(bool save);
  void OnOkClicked();
};
