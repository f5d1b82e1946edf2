// Runs one of the program's dialogs on its own, for screenshots and trying things by hand:
//   zelvor_dialog_demo batch --encrypt|--decrypt --out FOLDER --password-file FILE FILE...
//   zelvor_dialog_demo pwdset
//   zelvor_dialog_demo pwdcheck CONTAINER
//   zelvor_dialog_demo changepwd CONTAINER
//   zelvor_dialog_demo main [FILE...]     the main window listing the files
//   zelvor_dialog_demo about | picker     the About box, the folder picker
// The password file holds the batch password in UTF-8 (a line end after it is ignored).
// Exit code: the dialog's result, or 100 for a wrong command line.
#include <windows.h>

#include <cstdio>
#include <string>

#include "batch/password_rules.h"
#include "batch/win32/dialog_change_pwd.h"
#include "batch/win32/dialog_process.h"
#include "batch/win32/dialog_pwd_check.h"
#include "batch/win32/dialog_pwd_set.h"
#include "batch/zelvor_args.h"
#include "crypto/encrypt_file.h"
#include "platform/path.h"
#include "tests/test_support.h"
#include "ui/win32/about_dlg.h"
#include "ui/win32/path_dialog.h"
#include "ui/win32/zelvor_dlg.h"

namespace {

constexpr int kUsage = 100;

std::u16string Arg(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

bool ReadPassword(const std::u16string& path, std::u16string* password) {
  std::string bytes = test_support::ReadBytes(path);
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
  *password = platform::Utf8ToUtf16(bytes);
  std::fill(bytes.begin(), bytes.end(), '\0');
  return !password->empty();
}

int RunBatch(int argc, wchar_t** argv) {
  CZelvorArgs request;
  request.encrypt = -1;
  for (int i = 2; i < argc; ++i) {
    std::u16string arg = Arg(argv[i]);
    if (arg == u"--encrypt" || arg == u"--decrypt") {
      request.encrypt = arg == u"--encrypt";
    } else if (arg == u"--out" && i + 1 < argc) {
      request.outputFolder = Arg(argv[++i]);
    } else if (arg == u"--password-file" && i + 1 < argc) {
      if (!ReadPassword(Arg(argv[++i]), &request.password)) return kUsage;
    } else {
      request.files.push_back(arg);
    }
  }
  if (request.encrypt < 0 || request.outputFolder.empty() || request.password.empty()) return kUsage;
  request.verb = request.encrypt ? 1 : 2;
  CDialogProcess dialog;
  dialog.args = &request;
  int result = static_cast<int>(dialog.DoModal());
  WipePassword(&request.password);
  return result;
}

int RunPasswordDialog(const std::u16string& name, int argc, wchar_t** argv) {
  if (name == u"pwdset") return static_cast<int>(CDialogPwdSet(nullptr, u"设置密码").DoModal());
  if (argc < 3) return kUsage;
  std::u16string container = Arg(argv[2]);
  if (name == u"changepwd") return static_cast<int>(CDialogChangePwd(nullptr, container).DoModal());
  if (name != u"pwdcheck") return kUsage;
  CEncryptFile file;
  if (!file.Open(container.c_str())) return kUsage;
  return static_cast<int>(CDialogPwdCheck(nullptr, u"ZelVOR 解密文件", &file).DoModal());
}

int RunMainWindow(int argc, wchar_t** argv) {
  CZelvorArgs request;
  for (int i = 2; i < argc; ++i) request.files.push_back(Arg(argv[i]));
  CZelvorDlg window;
  window.args = &request;
  return static_cast<int>(window.DoModal());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zelvor_dialog_demo batch|pwdset|pwdcheck|changepwd|main|about|picker ...\n");
    return kUsage;
  }
  std::u16string command = Arg(argv[1]);
  if (command == u"batch") return RunBatch(argc, argv);
  if (command == u"main") return RunMainWindow(argc, argv);
  if (command == u"about") return static_cast<int>(CAboutDlg(nullptr).DoModal());
  if (command == u"picker") return static_cast<int>(CPathDialog(u"", u"", u"", nullptr).DoModal());
  return RunPasswordDialog(command, argc, argv);
}
