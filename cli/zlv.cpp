// zlv: Zelvor on the command line.
#include "cli/zlv.h"

#include <string>

#include "batch/password_rules.h"
#include "cli/batch_command.h"
#include "cli/cat_command.h"
#include "cli/container_commands.h"
#include "cli/convert_command.h"
#include "cli/escaping_console.h"
#include "cli/mount_command.h"
#include "cli/mount_service.h"
#include "cli/options.h"
#include "cli/passwords.h"
#include "cli/serve_command.h"
#include "cli/messages.h"
#include "cli/usage_text.h"
#include "crypto/rijndael_bulk.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
#include "platform/path.h"

using namespace platform;

namespace {

// "zlv 1.2.0" and the cipher path that the block calls take on this processor.
void ShowVersion(CConsole& console) {
  console.Output(u"zlv " ZLV_VERSION);
  BulkPath path = ActiveBulkPath();
  // Whatever is neither VAES nor AES-NI is shown as generic, so a new BulkPath value needs its own
  // branch here.
  Message name = path == BulkPath::kVaes    ? Message::kCipherVaes
                 : path == BulkPath::kAesNi ? Message::kCipherAesNi
                                            : Message::kCipherGeneric;
  console.Output(Format(Message::kVersionCipher, {Text(name)}));
}

// Turns the outcome of asking for a password into the exit status that --help documents. A cancel
// or an interrupt is reported here; kRefused gives 2 without a message from this function.
int ExitStatus(Obtained obtained, CConsole& console) {
  if (obtained == Obtained::kCancelled) Report(console, Text(Message::kCancelled));
  if (obtained == Obtained::kInterrupted) Report(console, Text(Message::kInterrupted));
  switch (obtained) {
    case Obtained::kOk: return 0;
    case Obtained::kRefused: return 2;
    case Obtained::kCancelled: return 1;
    case Obtained::kInterrupted: return 130;
  }
  // The switch has no default label, so a compiler can warn about an unhandled value; at run time
  // such a value counts as a failure.
  return 1;
}

// Order and duplicates are kept, so files[0] in RunCatCommand is still the first file given.
std::vector<std::u16string> FullPaths(const std::vector<std::u16string>& paths) {
  std::vector<std::u16string> full;
  for (const auto& path : paths) full.push_back(FullPath(path));
  return full;
}

// The command that makes a folder, as the user could type it to the system's shell: the path
// quoted when it holds anything but plain characters.
std::u16string MakeFolderCommand(const std::u16string& path) {
  // The separator tells the platform, so both shells' rules are compiled in every build.
  bool windows = kPathSeparator == u'\\';
  // One character outside this list, such as a space or a Chinese letter, is enough to have the
  // path quoted.
  bool plain = path.find_first_not_of(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-/\\:") ==
               std::u16string::npos;
  if (windows) return plain ? u"mkdir " + path : u"mkdir \"" + path + u"\"";
  if (plain) return u"mkdir -p " + path;
  std::u16string quoted = u"'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char16_t c : path) quoted += c == u'\'' ? std::u16string(u"'\\''") : std::u16string(1, c);
  return u"mkdir -p " + quoted + u"'";
}

// The output folder as a full path without trailing separators, but the root keeps its own.
bool ResolveOutputFolder(const std::u16string& given, CConsole& console, std::u16string* folder) {
  *folder = FullPath(given);
  while (folder->size() > 1 && folder->back() == kPathSeparator) folder->pop_back();
  if (IsFolder(*folder)) return true;
  // Something other than a folder has this name, so making the folder could not work and no mkdir
  // hint is given.
  if (PathExists(*folder)) {
    Report(console, given, Text(Message::kNotAFolder));
    return false;
  }
  Report(console, given, Text(Message::kNoSuchFolder));
  Hint(console, Format(Message::kMakeFolderHint, {MakeFolderCommand(given)}));
  return false;
}

int RunEncryptOrDecrypt(const ZlvOptions& options, const std::vector<std::u16string>& files, CConsole& console) {
  BatchPlan plan;
  plan.files = files;
  plan.encrypt = options.command == ZlvCommand::kEncrypt;
  // Any value but 2 means format 1, which covers a run without --format.
  plan.format = options.format == 2 ? 2 : 1;
  plan.cost = options.cost;
  plan.answers.overwrite = options.overwrite;
  plan.answers.keepBoth = options.keepBoth;
  // Set twice because the terminal front end sees only its BatchAnswers, while the plan carries
  // its own flag.
  plan.answers.quiet = plan.quiet = options.quiet;
  // Checked before the password is asked for, so a bad folder costs the user no typing; the
  // password is still empty at this return.
  if (!options.outputFolder.empty() && !ResolveOutputFolder(options.outputFolder, console, &plan.outputFolder)) return 2;
  Obtained obtained = plan.encrypt ? ObtainNewPassword(console, options.passwordFile, &plan.password, plan.format != 2)
                                   : ObtainPassword(console, options.passwordFile, files, true, &plan.password);
  int status = obtained == Obtained::kOk ? RunBatchCommand(plan, console) : ExitStatus(obtained, console);
  // Reached whether or not the batch ran. A return added between the asking and this line would
  // leave the password in memory.
  WipePassword(&plan.password);
  return status;
}

// The pattern most commands here follow: obtain the password, run only on kOk, let ExitStatus
// choose the code otherwise, and wipe last in either case.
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
  // The cost goes as a pointer, null unless --cost was given, so that RunPasswd can tell a chosen
  // cost from the default that options.cost holds anyway.
  int status = obtained == Obtained::kOk ? RunPasswd(files, oldPassword, newPassword, options.quiet, console,
                                                               options.costGiven ? &options.cost : nullptr)
                                         : ExitStatus(obtained, console);
  WipePassword(&oldPassword);
  WipePassword(&newPassword);
  return status;
}

int RunConvertCommand(const ZlvOptions& options, const std::vector<std::u16string>& files, CConsole& console) {
  ConvertPlan plan;
  plan.format = static_cast<int>(options.format);
  plan.cost = options.cost;
  plan.quiet = options.quiet;
  Obtained obtained = ObtainPassword(console, options.passwordFile, files, true, &plan.password);
  // The new password comes from a file or is the current one; convert does not ask for a second
  // one. In the latter case newPassword is a full copy, which is why both strings are wiped below.
  if (obtained == Obtained::kOk && !options.newPasswordFile.empty())
    obtained = ObtainNewPassword(console, options.newPasswordFile, &plan.newPassword, plan.format == 1);
  else if (obtained == Obtained::kOk)
    plan.newPassword = plan.password;
  // A container turned into format 1 hashes its password in the code page: it must hold it.
  if (obtained == Obtained::kOk && plan.format == 1 && !PasswordFitsForNewContainers(console, plan.newPassword))
    obtained = Obtained::kRefused;
  int status = obtained == Obtained::kOk ? RunConvert(files, plan, console) : ExitStatus(obtained, console);
  WipePassword(&plan.password);
  WipePassword(&plan.newPassword);
  return status;
}

int RunCatCommand(const ZlvOptions& options, const std::vector<std::u16string>& files, CConsole& console) {
  // Refused before any password is asked for: plain media bytes on a terminal would be taken as
  // control codes.
  if (console.OutputIsTerminal()) {
    Report(console, Text(Message::kCatToTerminal));
    Hint(console, Text(Message::kCatToTerminalHint));
    return 2;
  }
  std::u16string password;
  Obtained obtained = ObtainPassword(console, options.passwordFile, files, true, &password);
  // Needs at least one path in files, and only the first is used; the option parser has to ensure
  // that, as the count is not looked at here.
  int status = obtained == Obtained::kOk ? RunCat(files[0], password, options.offset, options.length, console)
                                         : ExitStatus(obtained, console);
  WipePassword(&password);
  return status;
}

int RunMountCommand(const ZlvOptions& options, const std::vector<std::u16string>& files, CConsole& console) {
  // Both checks that need no password come first, so a build without mounting or a wrong mount
  // point ends with 2 before any question.
  if (!MountAvailable()) {
    Report(console, Text(Message::kMountUnavailable));
    return 2;
  }
  // The mount point is kept apart from options.files, so the FullPaths call in RunZlv does not
  // cover it. The message below shows it as it was typed.
  std::u16string mountPoint = FullPath(options.mountPoint);
  if (!IsFolder(mountPoint)) {
    Report(console, options.mountPoint, Text(Message::kMountPointUnusable));
    return 2;
  }
  std::u16string password;
  Obtained obtained = ObtainPassword(console, options.passwordFile, files, true, &password);
  // The password is passed by address, unlike in the commands above, so RunMount can change or
  // clear it; the wipe below then works on whatever is left.
  int status = obtained == Obtained::kOk
                   ? RunMount(files, mountPoint, &password, options.background, options.quiet, console)
                   : ExitStatus(obtained, console);
  WipePassword(&password);
  return status;
}

// The help, one line at a time: each line passes the console's escaping on its own.
void ShowUsage(CConsole& console) {
  const std::u16string text = UsageText(CurrentLanguage());
  size_t start = 0;
  // For "a\n\nb" the loop prints "a" and an empty line, and the call after it prints "b".
  for (size_t end; (end = text.find(u'\n', start)) != std::u16string::npos; start = end + 1)
    console.Output(text.substr(start, end - start));
  console.Output(text.substr(start));
}

int RunServeCommand(const ZlvOptions& options, const std::vector<std::u16string>& paths, CConsole& console) {
  ServeRequest request;
  // Folders are turned into containers first, because the password is obtained for
  // request.containers and not for the paths as given.
  request.containers = ContainersToServe(paths, console);
  request.listen = options.listen;
  request.port = options.port;
  request.quiet = options.quiet;
  // The one setting that separates play from serve; everything else takes the same way through
  // RunServe.
  request.play = options.command == ZlvCommand::kPlay;
  request.player = options.player;
  std::u16string password;
  Obtained obtained =
      ObtainPassword(console, options.passwordFile, request.containers, true, &password);
  int status = obtained == Obtained::kOk ? RunServe(request, &password, console) : ExitStatus(obtained, console);
  WipePassword(&password);
  return status;
}

}  // namespace

int RunZlv(const std::vector<std::u16string>& args, CConsole& terminal) {
  // Everything below must write through this wrapper; text sent to terminal directly would skip
  // the escaping of control characters in names.
  CEscapingConsole console(terminal);
  ZlvOptions options;
  std::u16string error;
  if (!ParseOptions(args, &options, &error)) {
    Report(console, error);
    Hint(console, Text(Message::kHelpHint));
    return 2;
  }
  // With both options given, help wins. Both are handled before the code page is set, so an
  // unusable --codepage does not keep the help from being shown.
  if (options.help) ShowUsage(console);
  else if (options.version) ShowVersion(console);
  if (options.help || options.version) return 0;
  // 0 leaves the system's code page in place. Another one must be set before the commands run,
  // since format 1 hashes passwords in it.
  if (options.codePage != 0 && !SetAnsiCodePage(options.codePage)) {
    Report(console, Format(Message::kCodePageUnusable, {Utf8ToUtf16(std::to_string(options.codePage))}));
    return 2;
  }
  std::vector<std::u16string> files = FullPaths(options.files);
  switch (options.command) {
    case ZlvCommand::kEncrypt:
    case ZlvCommand::kDecrypt: return RunEncryptOrDecrypt(options, files, console);
    // Info needs no password, so it is the one command called without a wrapper that obtains and
    // wipes one.
    case ZlvCommand::kInfo: return RunInfo(files, {options.quiet, options.json}, console);
    case ZlvCommand::kCheck: return RunCheckCommand(options, files, console);
    case ZlvCommand::kPasswd: return RunPasswdCommand(options, files, console);
    case ZlvCommand::kCat: return RunCatCommand(options, files, console);
    case ZlvCommand::kConvert: return RunConvertCommand(options, files, console);
    case ZlvCommand::kMount: return RunMountCommand(options, files, console);
    case ZlvCommand::kServe:
    case ZlvCommand::kPlay: return RunServeCommand(options, files, console);
    case ZlvCommand::kNone: break;
  }
  // Reached when no command was chosen, and counted as a usage error.
  return 2;
}
