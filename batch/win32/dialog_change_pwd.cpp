/*
 * Moves three passwords between the edit fields and the dialog's members and lets
 * CheckPasswordChange judge them on OK. The members hold plain text, so they are wiped before each
 * new read and again when the dialog object is destroyed.
 */
#include "batch/win32/dialog_change_pwd.h"

#include "gui/program_name.h"
#include "gui/resources/resource.h"
#include "batch/password_rules.h"
#include "batch/win32/password_verdict_box.h"

CDialogChangePwd::CDialogChangePwd(HWND parent, const std::u16string& containerPath)
    : CDialog(IDD_CHANGE_PWD, parent), containerPath(containerPath) {}

CDialogChangePwd::~CDialogChangePwd() {
  WipePassword(&oldPassword);
  WipePassword(&newPassword);
  WipePassword(&confirmation);
}

void CDialogChangePwd::DoDataExchange(bool save) {
  if (save) {
    // Wiped first because assignment alone may free the old buffer, or overwrite only part of it,
    // with the earlier password still inside.
    WipePassword(&oldPassword);
    WipePassword(&newPassword);
    WipePassword(&confirmation);
    oldPassword = GetItemText(IDC_OLD_PASSWORD);
    newPassword = GetItemText(IDC_NEW_PASSWORD);
    confirmation = GetItemText(IDC_NEW_CONFIRMATION);
  } else {
    SetItemText(IDC_OLD_PASSWORD, oldPassword);
    SetItemText(IDC_NEW_PASSWORD, newPassword);
    SetItemText(IDC_NEW_CONFIRMATION, confirmation);
  }
}

BOOL CDialogChangePwd::OnInitDialog() {
  DoDataExchange(false);
  return TRUE;
}

void CDialogChangePwd::OnOkClicked() {
  DoDataExchange(true);
  // anyFormatOne is left at true, so the new password must fit the code page unless containerPath
  // names a strong container.
  PasswordVerdict verdict = CheckPasswordChange(oldPassword, newPassword, confirmation, containerPath, ProgramName());
  if (!verdict.accepted) {
    ShowVerdict(Handle(), verdict);
    // Returning without EndDialog keeps the dialog open; the next click reads the fields again.
    return;
  }
  // The members keep the accepted passwords after closing, until the destructor wipes them.
  EndDialog(IDOK);
}
