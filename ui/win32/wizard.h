#pragma once
// CWizard, the parameters dialog of an encryption or decryption: the output folder (typed, or
// picked with 浏览(B)..) and the password, typed twice in encrypt mode. In decrypt mode the
// password must open containerPath, the first container of the list; in encrypt mode a check box
// asks for the strong format. After IDOK the caller reads outputFolder, password and strongFormat.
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
  bool strongFormat = false;     // encrypt mode: the strong-format box, shown ticked when true

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id, int code, HWND control) override;

 private:
  void DoDataExchange(bool save);
  void OnBrowse();
};
