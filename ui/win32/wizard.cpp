/*
 * Moves the parameters between the dialog's controls and its public fields, and lets OK close it
 * only when CheckWizardInput accepts them. The caller fills the fields first, OnInitDialog copies
 * them to the controls, and OnOK reads them back before the check. Password and confirmation stay
 * in the fields for the caller to read and are wiped when the object is destroyed.
 */
#include "ui/win32/wizard.h"

#include "gui/program_name.h"
#include "gui/resources/resource.h"
#include "batch/journal.h"
#include "batch/win32/password_verdict_box.h"
#include "ui/file_commands.h"
#include "ui/parameters_rules.h"
#include "ui/win32/path_dialog.h"

CWizard::CWizard(int encrypt, HWND parent) : CDialog(IDD_WIZARD, parent), encrypt(encrypt) {}

CWizard::~CWizard() {
  WipePassword(&password);
  WipePassword(&confirmation);
}

void CWizard::SetOutputFolder(const std::u16string& text) { outputFolder = FolderForDialog(text); }

void CWizard::DoDataExchange(bool save) {
  if (save) {
    // Wiped before the new text is assigned, as assignment alone could leave the old characters in
    // memory.
    WipePassword(&password);
    WipePassword(&confirmation);
    outputFolder = GetItemText(IDC_WIZARD_FOLDER);
    password = GetItemText(IDC_WIZARD_PASSWORD);
    confirmation = GetItemText(IDC_WIZARD_CONFIRMATION);
    // Decrypt mode gives false whatever the hidden box holds.
    strongFormat = encrypt && IsDlgButtonChecked(Handle(), IDC_WIZARD_STRONG_FORMAT) == BST_CHECKED;
  } else {
    SetItemText(IDC_WIZARD_FOLDER, outputFolder);
    SetItemText(IDC_WIZARD_PASSWORD, password);
    SetItemText(IDC_WIZARD_CONFIRMATION, confirmation);
    CheckDlgButton(Handle(), IDC_WIZARD_STRONG_FORMAT, strongFormat ? BST_CHECKED : BST_UNCHECKED);
  }
}

BOOL CWizard::OnInitDialog() {
  SetTitle(encrypt ? u"加密参数设置" : u"解密参数设置");
  if (!encrypt) {
    ShowWindow(Item(IDC_WIZARD_CONFIRMATION), SW_HIDE);
    ShowWindow(Item(IDC_WIZARD_CONFIRMATION_LABEL), SW_HIDE);
    ShowWindow(Item(IDC_WIZARD_STRONG_FORMAT), SW_HIDE);
  }
  DoDataExchange(false);
  return TRUE;
}

void CWizard::OnOK() {
  DoDataExchange(true);
  PasswordVerdict verdict =
      CheckWizardInput(encrypt, outputFolder, password, confirmation, containerPath, ProgramName(), strongFormat);
  if (!verdict.accepted) {
    ShowVerdict(Handle(), verdict);
    // The dialog stays open with its boxes as typed.
    return;
  }
  AppendJournalLine(kJournalFileName, kJournalParametersPassword);
  EndDialog(IDOK);
}

bool CWizard::OnCommand(int id, int code, HWND control) {
  if (id != IDC_WIZARD_BROWSE || code != BN_CLICKED) return false;
  OnBrowse();
  return true;
}

// The password boxes keep what was typed in them; only the folder changes.
void CWizard::OnBrowse() {
  CPathDialog picker(u"", u"", u"", nullptr);
  if (picker.DoModal() != 1) return;
  outputFolder = picker.GetPathName();
  // A full DoDataExchange(false) would put the fields' older passwords over the typed ones.
  SetItemText(IDC_WIZARD_FOLDER, outputFolder);
}
