#pragma once
// CZelvorApp, the program's start-up: reads the command line into the one batch request of
// the run, then either registers or unregisters the shell-side pieces (install, uninstall)
// without a window, or serves containers to a player (play) with its own small windows, or
// shows the main window and, when one of its encrypt or decrypt commands ended it, runs that
// batch under the progress dialog. Every run does at most one batch.
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "batch/zelvor_args.h"

class CDialogProcess;
class CZelvorDlg;

class CZelvorApp {
 public:
  CZelvorApp();
  ~CZelvorApp();
  CZelvorApp(const CZelvorApp&) = delete;
  CZelvorApp& operator=(const CZelvorApp&) = delete;

  // The whole run; returns false, which ends the program.
  bool InitInstance();
  // The verb's request: for encrypt, decrypt and modify the options and the clipboard list.
  void ParseCommandLine(StartVerb verb, const std::vector<std::u16string>& arguments);
  // The set-password dialog titled "设置密码"; empty when it was cancelled.
  std::u16string PromptForPassword();

  CZelvorArgs args;

 private:
  void RunBatch();

  std::unique_ptr<CDialogProcess> m_processDialog;
  std::unique_ptr<CZelvorDlg> m_mainDialog;
};

extern CZelvorApp theApp;

// The program's own arguments by the standard Windows split; argument 0 is the program.
std::vector<std::u16string> CommandLineArguments();
