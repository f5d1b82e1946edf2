#pragma once
// CWizard, the parameters dialog of an encryption or decryption: the output folder (typed, or
// picked with 浏览(B)..) and the password, typed twice in encrypt mode. In decrypt mode the
// password must open containerPath, the first container of the list. After IDOK the caller
// reads outputFolder and password.
#include <string>

#include "gui/win32/dialog.h"

class CWizard : public CDialog {
 public:
  CWizard(int encrypt, HWND parent);
  ~CWizard() override;

  // The folder offered when the dialog opens; a bare drive (C:) gets its backslash.
  void SetOutputFolder(const std::u16string& text);

  int encrypt;
  std::u16string outputFolder;
  std::u16string password;
  std::u16string confirmation;
  std::u16string containerPath;  // decrypt mode; empty in encrypt mode

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id, int code, HWND control) override;

 private:
  void DoDataExchange(bool save);
  void OnBrowse();
};
