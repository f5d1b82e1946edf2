// zlv: Zelvor on the command line.
#include "cli/zlv.h"

#include <string>

#include "batch/password_rules.h"
#include "cli/batch_command.h"
#include "cli/cat_command.h"
#include "cli/container_commands.h"
#include "cli/mount_command.h"
#include "cli/mount_service.h"
#include "cli/options.h"
#include "cli/passwords.h"
#include "cli/texts.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/path.h"

using namespace platform;

namespace {

constexpr char16_t kUsage[] = uR"(zlv — 用密码保护媒体文件 / protect media files with a password

用法 Usage:
    zlv encrypt [选项] 文件...       加密成 .zlv 文件 / encrypt files into .zlv containers
    zlv decrypt [选项] 加密文件...   解密 / decrypt containers back into their files
    zlv passwd  [选项] 加密文件...   修改密码 / change the password in place
    zlv info    [选项] 加密文件...   文件头、原文件名、原文件大小，不要密码
                                     header fields, stored name, plain size; no password
    zlv check   [选项] 加密文件...   检查密码，不写任何文件 / test a password, write nothing
    zlv cat     [选项] 加密文件      原文件的字节（或一段）写到标准输出，用于管道
                                     the plain bytes (or a range) to standard output, for pipes
    zlv mount   [选项] 加密文件... 挂载点
                                     只读挂载：每个加密文件显示为它的原文件（Linux，FUSE 3）
                                     read-only mount showing each container as its plain file

选项 Options:
    -o, --output 文件夹           所有输出放进这个文件夹；默认放在各自的输入文件旁边
                                  one folder for all outputs; without it each goes beside its input
    --password-file 文件          密码是文件的第一行（UTF-8，不含行尾）；"-" 读标准输入
                                  the password is the file's first line (UTF-8); "-" reads stdin
    --new-password-file 文件      passwd 的新密码 / the new password for passwd
    --codepage N                  密码和原文件名所用的 ANSI 代码页，例如 936；默认为系统的
                                  （Linux 上是 ZELVOR_CODEPAGE 或 locale 所指的）
                                  ANSI code page of passwords and stored names, e.g. 936;
                                  default: the system's (on Linux ZELVOR_CODEPAGE or the locale's)
    --overwrite                   输出文件已经存在时覆盖它 / overwrite an existing output
    --keep-both                   输出文件已经存在时另起名字 a(1).avi / keep both, numbered name
    --offset N, --length N        cat：从第 N 个字节开始 / 最多 N 个字节
                                  cat: start at byte N / at most N bytes
    --background                  mount：挂载好后转入后台；用 fusermount3 -u 挂载点 卸载
                                  mount: detach once mounted; unmount with fusermount3 -u
    -q, --quiet                   不显示进度和结果，只显示错误 / errors only
    -h, --help                    显示本帮助 / show this help
    --version                     显示版本 / show the version

密码从不写在命令行上。没有 --password-file 时在终端上询问（不回显，新密码输入两次）。
加密文件的密码不对时，终端上会再次询问；空行可以选择重试、跳过或取消。
没有终端时什么也不问：已经存在的输出文件使该文件失败（除非给出 --overwrite 或 --keep-both），
打不开的加密文件被跳过。Ctrl+C 取消：当前的输出文件被删除，之前完成的保留。
A password is never taken from the command line. Without --password-file it is asked on the
terminal without echo (a new one twice). A container the password does not open is asked for
again; an empty line offers retry, skip or cancel. Without a terminal nothing is asked: an
existing output fails its file unless --overwrite or --keep-both is given, and a container the
password does not open is skipped. Ctrl+C cancels: the current output is deleted, earlier stay.

退出状态 Exit status:
    0     全部文件成功 / every file succeeded
    1     有文件失败、被跳过或没有处理 / a file failed, was skipped or was not reached
    2     用法错误，什么也没做 / usage error, nothing was done
    130   被 Ctrl+C 中断 / interrupted by Ctrl+C

例子 Examples:
    zlv encrypt movie.avi                         # 询问密码，写出 movie.avi.zlv
    zlv encrypt --password-file pw.txt -o out *.avi
    zlv decrypt --password-file pw.txt -o restored out/*.zlv
    zlv passwd --password-file old.txt --new-password-file new.txt out/*.zlv
    zlv info out/movie.avi.zlv
    zlv check --codepage 936 --password-file pw.txt out/电影.avi.zlv
    zlv cat --password-file pw.txt out/movie.avi.zlv | mpv -
    zlv mount --password-file pw.txt out/*.zlv ~/watch     # Ctrl+C 卸载 / unmounts)";

int ExitStatus(Obtained obtained, CConsole& console) {
  if (obtained == Obtained::kCancelled) Report(console, texts::kCancelled);
  if (obtained == Obtained::kInterrupted) Report(console, texts::kInterrupted);
  switch (obtained) {
    case Obtained::kOk: return 0;
    case Obtained::kRefused: return 2;
    case Obtained::kCancelled: return 1;
    case Obtained::kInterrupted: return 130;
  }
  return 1;
}

std::vector<std::u16string> FullPaths(const std::vector<std::u16string>& paths) {
  std::vector<std::u16string> full;
  for (const auto& path : paths) full.push_back(FullPath(path));
  return full;
}

// The output folder as a full path without trailing separators, but the root keeps its own.
bool ResolveOutputFolder(const std::u16string& given, CConsole& console, std::u16string* folder) {
  *folder = FullPath(given);
  while (folder->size() > 1 && folder->back() == kPathSeparator) folder->pop_back();
  if (IsFolder(*folder)) return true;
  Report(console, given, texts::kNotAFolder);
  return false;
}

int RunEncryptOrDecrypt(const ZlvOptions& options, const std::vector<std::u16string>& files, CConsole& console) {
  BatchPlan plan;
  plan.files = files;
  plan.encrypt = options.command == ZlvCommand::kEncrypt;
  plan.answers.overwrite = options.overwrite;
  plan.answers.keepBoth = options.keepBoth;
  plan.answers.quiet = plan.quiet = options.quiet;
  if (!options.outputFolder.empty() && !ResolveOutputFolder(options.outputFolder, console, &plan.outputFolder)) return 2;
  Obtained obtained = plan.encrypt ? ObtainNewPassword(console, options.passwordFile, &plan.password)
                                   : ObtainPassword(console, options.passwordFile, files, true, &plan.password);
  int status = obtained == Obtained::kOk ? RunBatchCommand(plan, console) : ExitStatus(obtained, console);
  WipePassword(&plan.password);
  return status;
}

int RunCheckCommand(const ZlvOptions& options, const std::vector<std::u16string>& files, CConsole& console) {
  std::u16string password;
  Obtained obtained = ObtainPassword(console, options.passwordFile, files, false, &password);
  int status = obtained == Obtained::kOk ? RunCheck(files, password, options.quiet, console)
                                         : ExitStatus(obtained, console);
  WipePassword(&password);
  return status;
}

int RunPasswdCommand(const ZlvOptions& options, const std::vector<std::u16string>& files, CConsole& console) {
  std::u16string oldPassword, newPassword;
  Obtained obtained =
      ObtainPasswordChange(console, options.passwordFile, options.newPasswordFile, files, &oldPassword, &newPassword);
  int status = obtained == Obtained::kOk ? RunPasswd(files, oldPassword, newPassword, options.quiet, console)
                                         : ExitStatus(obtained, console);
  WipePassword(&oldPassword);
  WipePassword(&newPassword);
  return status;
}

int RunCatCommand(const ZlvOptions& options, const std::vector<std::u16string>& files, CConsole& console) {
  if (console.OutputIsTerminal()) {
    Report(console, texts::kCatToTerminal);
    Hint(console, texts::kCatToTerminalHint);
    return 2;
  }
  std::u16string password;
  Obtained obtained = ObtainPassword(console, options.passwordFile, files, true, &password);
  int status = obtained == Obtained::kOk ? RunCat(files[0], password, options.offset, options.length, console)
                                         : ExitStatus(obtained, console);
  WipePassword(&password);
  return status;
}

int RunMountCommand(const ZlvOptions& options, const std::vector<std::u16string>& files, CConsole& console) {
  if (!MountAvailable()) {
    Report(console, texts::kMountUnavailable);
    return 2;
  }
  std::u16string mountPoint = FullPath(options.mountPoint);
  if (!IsFolder(mountPoint)) {
    Report(console, options.mountPoint, texts::kMountPointUnusable);
    return 2;
  }
  std::u16string password;
  Obtained obtained = ObtainPassword(console, options.passwordFile, files, true, &password);
  int status = obtained == Obtained::kOk
                   ? RunMount(files, mountPoint, &password, options.background, options.quiet, console)
                   : ExitStatus(obtained, console);
  WipePassword(&password);
  return status;
}

}  // namespace

int RunZlv(const std::vector<std::u16string>& args, CConsole& console) {
  ZlvOptions options;
  std::u16string error;
  if (!ParseOptions(args, &options, &error)) {
    Report(console, error);
    Hint(console, texts::kHelpHint);
    return 2;
  }
  if (options.help) console.Output(kUsage);
  else if (options.version) console.Output(u"zlv " ZLV_VERSION);
  if (options.help || options.version) return 0;
  if (options.codePage != 0 && !SetAnsiCodePage(options.codePage)) {
    Report(console, texts::kCodePageUnusable + Utf8ToUtf16(std::to_string(options.codePage)));
    return 2;
  }
  std::vector<std::u16string> files = FullPaths(options.files);
  switch (options.command) {
    case ZlvCommand::kEncrypt:
    case ZlvCommand::kDecrypt: return RunEncryptOrDecrypt(options, files, console);
    case ZlvCommand::kInfo: return RunInfo(files, options.quiet, console);
    case ZlvCommand::kCheck: return RunCheckCommand(options, files, console);
    case ZlvCommand::kPasswd: return RunPasswdCommand(options, files, console);
    case ZlvCommand::kCat: return RunCatCommand(options, files, console);
    case ZlvCommand::kMount: return RunMountCommand(options, files, console);
    case ZlvCommand::kNone: break;
  }
  return 2;
}
