// The commands on the listed files: encrypt, decrypt, change password, the start-up timer that
// runs one of them when the program was started with a verb, and the tools menu.
#include "ui/win32/zelvor_dlg.h"

void CZelvorDlg::OnEncrypt() {}

void CZelvorDlg::OnDecrypt() {}

void CZelvorDlg::OnChangePassword() {}

void CZelvorDlg::OnRepairRegistration() {}

void CZelvorDlg::OnSetDefaultPlayer() {}

bool CZelvorDlg::OnTimer(UINT_PTR id) {
  KillTimer(Handle(), id);
  return false;
}
