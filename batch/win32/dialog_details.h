#pragma once
// CDialogDetails shows what a batch has done so far in a read-only text box; the progress
// dialog keeps the text current while it is open.
#include <string>

#include "gui/win32/dialog.h"

class CDialogDetails : public CDialog {
 public:
  CDialogDetails(HWND parent, const std::u16string& text);
  void SetText(const std::u16string& text);

 protected:
  BOOL OnInitDialog() override;

 private:
  std::u16string m_text;
};
