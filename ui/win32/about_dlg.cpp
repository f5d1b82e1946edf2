#include "ui/win32/about_dlg.h"

#include "app/resources/resource.h"

CAboutDlg::CAboutDlg(HWND parent) : CDialog(IDD_ABOUTBOX, parent) {}
