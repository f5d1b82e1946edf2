/*
 * Asks for one container's password until a typed one is accepted or the user cancels or skips.
 * The constructors differ in where the displayed name comes from and which object m_opens asks;
 * from there OnOK judges both kinds the same way. A refusal shows the verdict and leaves the
 * dialog open for another try.
 */
#include "batch/win32/dialog_pwd_check.h"

#include "gui/resources/resource.h"
#include "batch/password_rules.h"
#include "batch/win32/password_verdict_box.h"
#include "crypto/container_reader.h"
#include "crypto/encrypt_file.h"
#include "platform/path.h"

CDialogPwdCheck::CDialogPwdCheck(HWND parent, const std::u16string& caption, CEncryptFile* container)
    : CDialog(IDD_PWD_CHECK, parent), caption(caption), fileName(container->GetFileName()),
      m_opens([container](const std::u16string& typed) { return container->CheckPassword(typed.c_str()) != 0; }) {}

// The lambda in m_opens holds the bare pointer, so reader must outlive this dialog.
CDialogPwdCheck::CDialogPwdCheck(HWND parent, const std::u16string& caption, const std::u16string& source,
                                 CContainerReader* reader)
    : CDialog(IDD_PWD_CHECK, parent), caption(caption), fileName(platform::FileNamePart(source)),
      m_opens([reader](const std::u16string& typed) { return reader->CheckPassword(typed.c_str()) != 0; }) {}

CDialogPwdCheck::~CDialogPwdCheck() { WipePassword(&password); }

INT_PTR CDialogPwdCheck::DoModal() {
  INT_PTR result = CDialog::DoModal();
  // OnSkip ends the dialog with IDCANCEL, like a real cancel; only the skipped flag tells the two
  // apart.
  return skipped ? IDC_SKIP : result;
}

void CDialogPwdCheck::DoDataExchange(bool save) {
  if (save) {
    // The earlier attempt is wiped before the assignment, which may free its buffer.
    WipePassword(&password);
    password = GetItemText(IDC_PASSWORD);
  } else {
    SetItemText(IDC_PASSWORD, password);
    SetItemText(IDC_FILE_NAME, fileName);
  }
}

BOOL CDialogPwdCheck::OnInitDialog() {
  SetTitle(caption);
  DoDataExchange(false);
  SetFocus(Item(IDC_PASSWORD));  // the file name is only there to be read
  // FALSE makes Windows keep the focus set above; TRUE would move it to the default control.
  return FALSE;
}

void CDialogPwdCheck::OnOK() {
  DoDataExchange(true);
  PasswordVerdict verdict = CheckContainerPassword(password, m_opens, caption);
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
