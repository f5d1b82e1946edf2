/*
 * Takes a new password typed twice and ends with IDOK only when the rules accept the pair. OnOK
 * reads both fields and has them judged; a refusal shows the verdict and keeps the dialog open,
 * while an acceptance is noted in the journal before the dialog ends.
 */
#include "batch/win32/dialog_pwd_set.h"

#include "gui/program_name.h"
#include "gui/resources/resource.h"
#include "batch/journal.h"
#include "batch/password_rules.h"
#include "batch/win32/password_verdict_box.h"

CDialogPwdSet::CDialogPwdSet(HWND parent, const std::u16string& caption)
    : CDialog(IDD_PWD_SET, parent), caption(caption) {}

CDialogPwdSet::~CDialogPwdSet() {
  WipePassword(&password);
  WipePassword(&confirmation);
}

void CDialogPwdSet::DoDataExchange(bool save) {
  if (save) {
    // Both earlier entries are wiped first, because assigning the new text may free their buffers.
    WipePassword(&password);
    WipePassword(&confirmation);
    password = GetItemText(IDC_PASSWORD);
    confirmation = GetItemText(IDC_CONFIRMATION);
  } else {
    SetItemText(IDC_PASSWORD, password);
    SetItemText(IDC_CONFIRMATION, confirmation);
  }
}

BOOL CDialogPwdSet::OnInitDialog() {
  DoDataExchange(false);
  SetTitle(caption);
  return TRUE;
}

void CDialogPwdSet::OnOK() {
  DoDataExchange(true);
  PasswordVerdict verdict = CheckNewPassword(password, confirmation, ProgramName(), forNewContainers);
  if (!verdict.accepted) {
    ShowVerdict(Handle(), verdict);
    return;
  }
  AppendJournalLine(kJournalFileName, kJournalPasswordSet);
  EndDialog(IDOK);
}
