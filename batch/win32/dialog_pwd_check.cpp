#include "batch/win32/dialog_pwd_check.h"

#include "gui/resources/resource.h"
#include "batch/password_rules.h"
#include "batch/win32/password_verdict_box.h"
#include "crypto/encrypt_file.h"

CDialogPwdCheck::CDialogPwdCheck(HWND parent, const std::u16string& caption, CEncryptFile* container)
    : CDialog(IDD_PWD_CHECK, parent), caption(caption), container(container) {}

CDialogPwdCheck::~CDialogPwdCheck() { WipePassword(&password); }

INT_PTR CDialogPwdCheck::DoModal() {
  INT_PTR result = CDialog::DoModal();
  return skipped ? IDC_SKIP : result;
}

void CDialogPwdCheck::DoDataExchange(bool save) {
  if (save) {
    WipePassword(&password);
    password = GetItemText(IDC_PASSWORD);
  } else {
    SetItemText(IDC_PASSWORD, password);
    SetItemText(IDC_FILE_NAME, fileName);
  }
}

BOOL CDialogPwdCheck::OnInitDialog() {
  SetTitle(caption);
  fileName = container->GetFileName();
  DoDataExchange(false);
  SetFocus(Item(IDC_PASSWORD));  // the file name is only there to be read
  return FALSE;
}

void CDialogPwdCheck::OnOK() {
  DoDataExchange(true);
  PasswordVerdict verdict = CheckContainerPassword(password, *container, caption);
  if (!verdict.accepted) {
    ShowVerdict(Handle(), verdict);
    return;
  }
  EndDialog(IDOK);
}

bool CDialogPwdCheck::OnCommand(int id, int code, HWND control) {
  if (id != IDC_SKIP || code != BN_CLICKED) return false;
  OnSkip();
  return true;
}

void CDialogPwdCheck::OnSkip() {
  skipped = 1;
  EndDialog(IDCANCEL);
}
