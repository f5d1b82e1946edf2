/*
 * Binds the About box to its dialog template and owner window.
 */
#include "ui/win32/about_dlg.h"

#include "gui/resources/resource.h"

CAboutDlg::CAboutDlg(HWND parent) : CDialog(IDD_ABOUTBOX, parent) {}
