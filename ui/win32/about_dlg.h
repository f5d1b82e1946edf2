#pragma once
// CAboutDlg: the About box, icon, name and version, and an OK button; nothing more.
#include "gui/win32/dialog.h"

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(HWND parent);
};
