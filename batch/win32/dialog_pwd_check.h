#pragma once
// CDialogPwdCheck asks for the password of one opened container and accepts only a password
// that opens it. DoModal returns IDOK, IDCANCEL (取消, Esc, the close box) or IDC_SKIP (跳过).
#include <functional>
#include <string>

#include "gui/win32/dialog.h"

class CEncryptFile;
class CContainerReader;

class CDialogPwdCheck : public CDialog {
 public:
  // container stays open and owned by the caller while the dialog runs.
  CDialogPwdCheck(HWND parent, const std::u16string& caption, CEncryptFile* container);
  // A container read through reader (either format), shown by the name of its file at source:
  // a strong container's stored name is hidden until the password is given.
  CDialogPwdCheck(HWND parent, const std::u16string& caption, const std::u16string& source, CContainerReader* reader);
  ~CDialogPwdCheck() override;
  INT_PTR DoModal() override;

  std::u16string caption;
  std::u16string password;
  std::u16string fileName;
  int skipped = 0;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id, int code, HWND control) override;

 private:
  std::function<bool(const std::u16string&)> m_opens;  // whether a typed password opens the container

  void DoDataExchange(bool save);
  void OnSkip();
};
