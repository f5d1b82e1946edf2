/*
 * Asks for a container's password until the caller's test accepts one or the user cancels. The
 * dialog hands out only its result, so a caller that needs the password afterwards has to keep it
 * inside the test.
 */
#include "app/win32/play/dialog_play_password.h"

#include "app/resources/play_resource.h"
#include "batch/password_rules.h"
#include "batch/win32/password_verdict_box.h"

namespace {
constexpr char16_t kTitle[] = u"ZelVOR";
}

CDialogPlayPassword::CDialogPlayPassword(HWND owner, const std::u16string& fileName, PasswordTest opens)
    : CDialog(IDD_PLAY_PASSWORD, owner), m_fileName(fileName), m_opens(std::move(opens)) {}

BOOL CDialogPlayPassword::OnInitDialog() {
  SetTitle(kTitle);
  SetItemText(IDC_PLAY_FILE_NAME, m_fileName);
  SetFocus(Item(IDC_PLAY_PASSWORD));
  // By the Windows dialog rules FALSE says that the focus was set here; TRUE would let the system
  // choose the control.
  return FALSE;
}

// The typed password lives only for the test; the box is emptied after a wrong one.
void CDialogPlayPassword::OnOK() {
  std::u16string password = GetItemText(IDC_PLAY_PASSWORD);
  PasswordVerdict verdict = CheckContainerPassword(password, m_opens, kTitle);
  // Wiped before the verdict is shown, so the password is not kept while the user reads the
  // message.
  WipePassword(&password);
  if (!verdict.accepted) {
    ShowVerdict(Handle(), verdict);
    SetItemText(IDC_PLAY_PASSWORD, u"");
    SetFocus(Item(IDC_PLAY_PASSWORD));
    return;
  }
  EndDialog(IDOK);
}
