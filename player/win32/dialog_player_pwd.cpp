/*
 * Runs the password prompt: OnInitDialog fills in the window and announces its handle, and OnOK
 * tests what was typed through the caller's function, closing the dialog only on acceptance.
 */
#include "player/win32/dialog_player_pwd.h"

#include "batch/password_rules.h"
#include "batch/win32/password_verdict_box.h"
#include "player/win32/tesmora_class.h"
#include "player/win32/tesmora_resource.h"

namespace {
constexpr char16_t kTitle[] = u"ZelVOR";
}

CDialogPlayerPwd::CDialogPlayerPwd(HWND owner, const std::u16string& fileName, PasswordTest opens)
    : CDialog(IDD_PLAYER_PWD, owner, TesmoraModule()), m_fileName(fileName), m_opens(std::move(opens)) {}

BOOL CDialogPlayerPwd::OnInitDialog() {
  SetTitle(kTitle);
  SetItemText(IDC_FILE_NAME, m_fileName);
  SetFocus(Item(IDC_PASSWORD));
  if (shown) shown(Handle());
  // FALSE tells Windows to keep the focus set above instead of moving it to the first control.
  return FALSE;
}

// The password lives only for the test: it is wiped whatever the answer.
void CDialogPlayerPwd::OnOK() {
  std::u16string password = GetItemText(IDC_PASSWORD);
  PasswordVerdict verdict = CheckContainerPassword(password, m_opens, kTitle);
  // ShowVerdict needs only the verdict, so the wipe comes first and the password does not stay in
  // memory while the message is up.
  WipePassword(&password);
  if (!verdict.accepted) {
    ShowVerdict(Handle(), verdict);
    return;
  }
  EndDialog(IDOK);
}
