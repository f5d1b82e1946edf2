/*
 * Carries out one run of the program: InitInstance reads the verb and takes one branch, and each
 * branch returns false. The args member is the shared state: ParseCommandLine fills it, the main
 * dialog and then the progress dialog get a pointer to it, and RunBatch adds a password when it
 * holds none. The batch starts only after the main dialog has closed.
 */
#include "app/win32/zelvor_app.h"

#include <windows.h>
#include <shellapi.h>

#include "registration/win32/registration.h"
#include "app/win32/play/run_play.h"
#include "app/win32/system_clipboard.h"
#include "batch/password_rules.h"
#include "batch/win32/dialog_process.h"
#include "batch/win32/dialog_pwd_set.h"
#include "ui/win32/zelvor_dlg.h"

CZelvorApp theApp;

CZelvorApp::CZelvorApp() = default;
// Covers runs that never reach the wipe in RunBatch, such as a main dialog that ends without IDOK.
CZelvorApp::~CZelvorApp() { WipePassword(&args.password); }

std::vector<std::u16string> CommandLineArguments() {
  std::vector<std::u16string> arguments;
  int count = 0;
  LPWSTR* vector = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!vector) return arguments;
  for (int i = 0; i < count; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(vector[i]));
  // One block holds the pointer array and its strings, so a single LocalFree releases both, once
  // the copies are made.
  LocalFree(vector);
  return arguments;
}

bool CZelvorApp::InitInstance() {
  m_processDialog = std::make_unique<CDialogProcess>(nullptr);
  m_mainDialog = std::make_unique<CZelvorDlg>(nullptr);

  const std::vector<std::u16string> arguments = CommandLineArguments();
  const StartVerb verb = ReadStartVerb(arguments);
  switch (verb) {
    case StartVerb::kInstall:
      RegisterComponents();
      return false;
    case StartVerb::kUninstall:
      UnregisterComponents();
      return false;
    case StartVerb::kPlay: {
      CSystemClipboard clipboard;
      RunPlay(PlayContainerPaths(arguments, clipboard));
      return false;
    }
    default:
      ParseCommandLine(verb, arguments);
      break;
  }

  m_mainDialog->args = &args;
  // Only the encrypt and decrypt commands end the main window with IDOK, and only after the
  // parameters dialog was accepted; a password change never leads to a batch.
  if (m_mainDialog->DoModal() != IDOK || args.verb == 3) return false;
  RunBatch();
  return false;
}

void CZelvorApp::ParseCommandLine(StartVerb verb, const std::vector<std::u16string>& arguments) {
  CSystemClipboard clipboard;
  FillStartRequest(verb, arguments, clipboard, &args);
}

std::u16string CZelvorApp::PromptForPassword() {
  CDialogPwdSet dialog(nullptr, u"设置密码");
  dialog.forNewContainers = args.encrypt != 0;
  if (dialog.DoModal() != IDOK) return std::u16string();
  return dialog.password;  // the dialog wipes its own copies
}

void CZelvorApp::RunBatch() {
  m_processDialog->args = &args;
  if (args.password.empty()) {
    std::u16string password = PromptForPassword();
    // An empty password, from a cancelled dialog or an accepted one, ends the run without a batch.
    if (password.empty()) return;
    args.password.swap(password);
  }
  m_processDialog->DoModal();
  // The progress dialog works through a pointer to args, so the password has to stay until its
  // DoModal returns.
  WipePassword(&args.password);
}
