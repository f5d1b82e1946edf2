#pragma once
// CDialogPwdSet asks for a new password twice. After IDOK the caller reads password; the
// journal beside the program, when it exists, records that a password was set.
#include <string>

#include "gui/win32/dialog.h"

class CDialogPwdSet : public CDialog {
 public:
  CDialogPwdSet(HWND parent, const std::u16string& caption);
  ~CDialogPwdSet() override;

  std::u16string caption;
  std::u16string password;
  std::u16string confirmation;
  // A password for containers about to be made must fit the ANSI code page; one that opens
  // existing containers (a decrypt batch) need not.
  bool forNewContainers = true;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  void DoDataExchange(bool save);
};
