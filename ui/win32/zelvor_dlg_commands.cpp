// The commands on the listed files: encrypt, decrypt, change password, the start-up timer that
// runs one of them when the program was started with a verb, and the tools menu.
#include "ui/win32/zelvor_dlg.h"

#include <commdlg.h>

#include "gui/resources/resource.h"
#include "gui/win32/message_box.h"
#include "registration/win32/registration.h"
#include "batch/win32/dialog_change_pwd.h"
#include "ui/file_commands.h"
#include "ui/win32/strong_format_setting.h"
#include "ui/win32/wizard.h"

namespace {

constexpr char16_t kRepairQuestion[] = u"注册组件信息需要管理员身份并重新启动计算机后生效，是否进行修复？";
constexpr char16_t kRepairCaption[] = u"Zelvor视频加密";
constexpr wchar_t kProgramFilter[] = L"应用程序 (*.exe)\0*.exe; *.exe\0";

std::vector<std::u16string> RowPaths(const CFileList& fileList) {
  std::vector<std::u16string> paths;
  for (const FileRow& row : fileList.Rows()) paths.push_back(row.path);
  return paths;
}

}  // namespace

std::u16string CZelvorDlg::FindEncryptCandidate() const { return FirstOpenableFile(RowPaths(fileList)); }

std::u16string CZelvorDlg::FindDecryptCandidate() const { return FirstContainer(RowPaths(fileList)); }

// Enter would end the window as accepted with the request as it stands, and start-up would then
// run a batch of it: only the encrypt and decrypt commands may end the window that way.
void CZelvorDlg::OnOK() {}

void CZelvorDlg::OnEncrypt() { RunBatchCommand(true); }

void CZelvorDlg::OnDecrypt() { RunBatchCommand(false); }

// Asks for the output folder and password, writes the request and ends the window with IDOK;
// start-up then runs the batch. Cancelling changes nothing but an empty source folder.
void CZelvorDlg::RunBatchCommand(bool encrypt) {
  const std::u16string candidate = encrypt ? FindEncryptCandidate() : FindDecryptCandidate();
  if (candidate.empty()) {
    ShowMessageBox(Handle(), encrypt ? kNothingToEncrypt : kNothingToDecrypt);
    return;
  }
  CWizard wizard(encrypt ? 1 : 0, Handle());
  if (!encrypt) wizard.containerPath = candidate;
  if (args->sourceFolder.empty()) args->sourceFolder = CandidateFolder(candidate);
  wizard.SetOutputFolder(args->sourceFolder);
  if (encrypt) wizard.strongFormat = LoadStrongFormatSetting();
  if (wizard.DoModal() != IDOK) return;
  if (encrypt) SaveStrongFormatSetting(wizard.strongFormat);
  FillBatchRequest(args, encrypt, fileList.UsablePaths(), wizard.outputFolder, wizard.password,
                   wizard.strongFormat);
  EndDialog(IDOK);
}

// Re-keys every container of the list under the old password typed once, and writes each row's
// outcome into its status; the window stays open.
void CZelvorDlg::OnChangePassword() {
  RekeyChoice choice = ChooseRekeyContainer(RowPaths(fileList), list.SelectedRows());
  if (choice.container.empty()) {
    ShowMessageBox(Handle(), choice.message, MB_OK | (choice.warning ? MB_ICONWARNING : 0));
    return;
  }
  CDialogChangePwd dialog(Handle(), choice.container);
  if (dialog.DoModal() != IDOK) return;
  for (size_t i = 0; i < fileList.Count(); ++i) {
    fileList.SetStatus(i, RekeyContainer(fileList.Rows()[i].path, dialog.oldPassword, dialog.newPassword));
  }
}

// The window does not answer until both regsvr32 runs have ended.
void CZelvorDlg::OnRepairRegistration() {
  if (ShowMessageBox(Handle(), kRepairQuestion, kRepairCaption, MB_YESNO) != IDYES) return;
  RegisterComponents();
}

// The menu entry stays disabled; its command only shows the dialog and uses no answer.
void CZelvorDlg::OnSetDefaultPlayer() {
  wchar_t file[MAX_PATH] = {};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = Handle();
  dialog.lpstrFilter = kProgramFilter;
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  GetOpenFileNameW(&dialog);
}

// The start-up timer (1, 30 ms) runs once: the command of the verb the program was started with.
bool CZelvorDlg::OnTimer(UINT_PTR id) {
  KillTimer(Handle(), id);
  switch (args->verb) {
    case 1:
      OnEncrypt();
      break;
    case 2:
      OnDecrypt();
      break;
    case 3:
      OnSelectAll();
      OnChangePassword();
      break;
    default:
      break;
  }
  return false;
}
