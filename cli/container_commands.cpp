#include "cli/container_commands.h"

#include <functional>

#include "cli/container_info.h"
#include "cli/failure_causes.h"
#include "cli/messages.h"
#include "crypto/container_reader.h"
#include "crypto/container_v2_rekey.h"
#include "crypto/rekey_undo.h"
#include "crypto/encrypt_file.h"
#include "platform/errors.h"

using namespace platform;

namespace {

// Runs one step per container; a step returns whether its container gave the result asked for.
int ForEachContainer(const std::vector<std::u16string>& containers, CConsole& console,
                     const std::function<bool(const std::u16string&)>& step) {
  bool allDone = true;
  for (const auto& path : containers) {
    if (console.Interrupted()) break;
    if (!step(path)) allDone = false;
  }
  if (console.Interrupted()) {
    Report(console, Text(Message::kInterrupted));
    return 130;
  }
  return allDone ? 0 : 1;
}

void ReportOpenFailure(CConsole& console, const std::u16string& path) {
  Report(console, path, OpenFailure(LastErrorCode(), path));
}

bool ShowInfo(const std::u16string& path, const InfoOptions& options, CConsole& console) {
  ContainerInfo info;
  if (!ReadContainerInfo(path, &info)) {
    ReportOpenFailure(console, path);
    return false;
  }
  if (options.json) console.Output(InfoJson(info));
  else if (!options.quiet)
    for (const auto& line : InfoLines(info)) console.Output(line);
  return true;
}

// Tests the password on the container already opened, reporting a wrong one.
bool PasswordOpens(CEncryptFile& container, const std::u16string& password, CConsole& console) {
  if (container.CheckPassword(password.c_str())) return true;
  Report(console, container.m_path, Text(Message::kWrongPassword));
  return false;
}

// A strong container: the password unwraps its file key and opens its name. Returns 1 when the
// password is right, 0 when wrong (said), -1 when path is no strong container.
int CheckStrong(const std::u16string& path, const std::u16string& password, bool quiet, CConsole& console) {
  CContainerReader reader;
  if (!reader.Open(path.c_str()) || reader.Format() != 2) return -1;
  if (!reader.CheckPassword(password.c_str())) {
    uint32_t error = LastErrorCode();
    Report(console, path, error == kErrorInvalidPassword ? Text(Message::kWrongPassword) : OpenFailure(error, path));
    return 0;
  }
  if (!quiet) console.Output(path + u": " + Text(Message::kPasswordRight));
  return 1;
}

bool CheckOne(const std::u16string& path, const std::u16string& password, bool quiet, CConsole& console) {
  int strong = CheckStrong(path, password, quiet, console);
  if (strong >= 0) return strong == 1;
  CEncryptFile container;
  if (!container.OpenForReading(path.c_str())) {
    ReportOpenFailure(console, path);
    return false;
  }
  if (!PasswordOpens(container, password, console)) return false;
  if (!quiet) console.Output(path + u": " + Text(Message::kPasswordRight));
  return true;
}

// Only a change needs write access. A container that opens for reading but not for writing is
// read-only (its permissions, a read-only medium or share), and is said to be so.
bool OpenForChange(const std::u16string& path, CEncryptFile& container, CConsole& console) {
  if (container.Open(path.c_str())) return true;
  uint32_t error = LastErrorCode();
  bool readOnly = (error == kErrorAccessDenied || error == kErrorWriteProtect) &&
                  container.OpenForReading(path.c_str());
  container.Close();
  if (readOnly) {
    Report(console, path, Text(Message::kReadOnlyContainer));
    return false;
  }
  SetLastErrorCode(error);
  ReportOpenFailure(console, path);
  return false;
}

// A wrong old password and a failed write both make ChangePassword return 0; the password is
// tested first so that a write that failed is not reported as a wrong password.
// A strong container: bytes 28..115 are rewritten (crypto/container_v2_rekey.h).
bool ChangeStrongOne(const std::u16string& path, const std::u16string& oldPassword, const std::u16string& newPassword,
                     const Argon2Cost* newCost, bool quiet, CConsole& console) {
  if (!ChangeStrongPassword(path, oldPassword.c_str(), newPassword.c_str(), newCost)) {
    uint32_t error = LastErrorCode();
    if (error == kErrorInvalidPassword) Report(console, path, Text(Message::kWrongPassword));
    else if (error == kErrorInvalidData || error == kErrorInterruptedRekey) ReportOpenFailure(console, path);
    else Report(console, path, Format(Message::kDiskWriteError, {CauseOf(error, path)}));
    return false;
  }
  if (!quiet) console.Output(path + u": " + Text(Message::kDone));
  return true;
}

bool ChangeOne(const std::u16string& path, const std::u16string& oldPassword, const std::u16string& newPassword,
               const Argon2Cost* newCost, bool quiet, CConsole& console) {
  if (IsStrongContainerFile(path)) return ChangeStrongOne(path, oldPassword, newPassword, newCost, quiet, console);
  CEncryptFile container;
  if (!OpenForChange(path, container, console) || !PasswordOpens(container, oldPassword, console)) return false;
  if (!container.ChangePassword(oldPassword.c_str(), newPassword.c_str())) {
    Report(console, path, Format(Message::kDiskWriteError, {CauseOf(LastErrorCode(), path)}));
    return false;
  }
  container.Close();
  if (!quiet) console.Output(path + u": " + Text(Message::kDone));
  return true;
}

}  // namespace

int RunInfo(const std::vector<std::u16string>& containers, const InfoOptions& options, CConsole& console) {
  return ForEachContainer(containers, console,
                          [&](const std::u16string& path) { return ShowInfo(path, options, console); });
}

int RunCheck(const std::vector<std::u16string>& containers, const std::u16string& password, bool quiet,
             CConsole& console) {
  return ForEachContainer(containers, console,
                          [&](const std::u16string& path) { return CheckOne(path, password, quiet, console); });
}

int RunPasswd(const std::vector<std::u16string>& containers, const std::u16string& oldPassword,
              const std::u16string& newPassword, bool quiet, CConsole& console, const Argon2Cost* newCost) {
  return ForEachContainer(containers, console, [&](const std::u16string& path) {
    return ChangeOne(path, oldPassword, newPassword, newCost, quiet, console);
  });
}
