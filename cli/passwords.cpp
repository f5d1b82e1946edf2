/*
 * Gets the passwords a command needs, from a file or standard input when one is named and
 * otherwise by prompting on the terminal. The three Obtain functions follow one pattern: a refused
 * file ends the attempt, since reading it again would not change it, while a refused typed
 * password is reported and asked for again. The rules arrive as a PasswordVerdict from the Check
 * functions; VerdictText words it and ReportVerdict prints it. Raw bytes, repeats and probes are
 * wiped as soon as they have been judged.
 */
#include "cli/passwords.h"

#include "batch/password_rules.h"
#include "cli/failure_causes.h"
#include "cli/password_source.h"
#include "cli/messages.h"
#include "crypto/container_v2_rekey.h"
#include "crypto/encrypt_file.h"
#include "crypto/password_keys.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/path.h"

using namespace platform;

namespace {

constexpr char16_t kProgramName[] = u"zlv";

std::u16string CodePageNumber(const PasswordVerdict& verdict) { return Utf8ToUtf16(std::to_string(verdict.codePage)); }

void WipeBytes(std::string* bytes) {
  if (!bytes->empty()) SecureWipe(&(*bytes)[0], bytes->size());
  bytes->clear();
}

// The bytes of a file up to its first LF, or a little more than the longest line allowed. On
// failure the system's error code is left in *error. The person running zlv names the file: it
// may be a pipe (<(...)) or a FIFO that a password manager writes, and is waited for.
bool ReadFirstLineBytes(const std::u16string& path, std::string* bytes, uint32_t* error) {
  FileHandle file = FileOpen(path.c_str(), kAccessRead, kShareReadWrite, kOpenExisting, kOpenAnyKind);
  *error = LastErrorCode();
  if (!file) return false;
  char chunk[4096];
  uint32_t done = 0;
  bool ok = true;
  bytes->reserve(kMaxPasswordLineBytes + 6 + sizeof chunk);  // never grows, so never leaves a copy
  // Reading stops at 65543 bytes or more without an LF. Even after a 3-byte mark and a CR are
  // taken off, at least 65539 remain, so PasswordFromBytes still refuses the line as too long
  // instead of accepting a cut one. The last read starts at 65542 bytes at most and adds up to
  // 4096, which is exactly what was reserved.
  while (bytes->find('\n') == std::string::npos && bytes->size() <= kMaxPasswordLineBytes + 6) {
    if (!FileRead(file, chunk, sizeof chunk, &done)) {
      ok = false;
      *error = LastErrorCode();
    }
    // A read of 0 bytes is the end of the file and no failure: a last line without an LF is valid.
    if (!ok || done == 0) break;
    bytes->append(chunk, done);
  }
  // The chunk holds password bytes too, and is wiped on the failing path as well.
  SecureWipe(chunk, sizeof chunk);
  FileClose(file);
  return ok;
}

void ReportVerdict(CConsole& console, const PasswordVerdict& verdict) {
  // Callers with no container to name pass kProgramName as the title, so only another title is put
  // before the message.
  if (verdict.title.empty() || verdict.title == kProgramName) Report(console, VerdictText(verdict));
  else Report(console, verdict.title, VerdictText(verdict));
  if (verdict.problem == PasswordProblem::kNotInCodePage)
    Hint(console, Format(Message::kPasswordNotInCodePageHint, {CodePageNumber(verdict)}));
}

Obtained Ask(CConsole& console, const char16_t* prompt, std::u16string* password) {
  // Clears the previous try, and the wipe after a failed read removes a half-typed one, so
  // *password holds text only with kOk.
  WipePassword(password);
  if (console.ReadLine(prompt, true, password)) return Obtained::kOk;
  WipePassword(password);
  return console.Interrupted() ? Obtained::kInterrupted : Obtained::kCancelled;
}

Obtained NobodyToAsk(CConsole& console, const char16_t* hint) {
  Report(console, Text(Message::kNoPassword));
  Hint(console, hint);
  return Obtained::kRefused;
}

// The first of paths that opens as a container, left open in *container; false when none does.
bool OpenFirstContainer(const std::vector<std::u16string>& paths, CEncryptFile* container) {
  // Paths that do not open are passed over without a message here.
  for (const auto& path : paths) {
    if (container->OpenForReading(path.c_str())) return true;
  }
  return false;
}

std::u16string FirstContainerPath(const std::vector<std::u16string>& paths) {
  CEncryptFile container;
  return OpenFirstContainer(paths, &container) ? container.m_path : std::u16string();
}

}  // namespace

std::u16string VerdictText(const PasswordVerdict& verdict) {
  switch (verdict.problem) {
    case PasswordProblem::kEmpty: return Text(Message::kPasswordEmpty);
    case PasswordProblem::kRepeatDiffers: return Text(Message::kPasswordsDiffer);
    case PasswordProblem::kWrong: return Text(Message::kPasswordWrongTryAgain);
    case PasswordProblem::kOldEmpty: return Text(Message::kOldPasswordEmpty);
    case PasswordProblem::kConfirmationEmpty: return Text(Message::kConfirmationEmpty);
    case PasswordProblem::kNewRepeatDiffers: return Text(Message::kNewPasswordsDiffer);
    case PasswordProblem::kNotInCodePage: return Format(Message::kPasswordNotInCodePage, {CodePageNumber(verdict)});
    case PasswordProblem::kNone: break;
  }
  return u"";
}

// Whether a new password would be hashed in the code page for any of containers: one is not a
// format-2 container (or cannot be read, and so is judged as format 1 would be).
bool AnyFormatOneContainer(const std::vector<std::u16string>& containers) {
  for (const std::u16string& path : containers)
    if (!IsStrongContainerFile(path)) return true;
  return false;
}

// Judges and reports but does not ask again; the caller decides what a false means.
bool PasswordFitsForNewContainers(CConsole& console, const std::u16string& password) {
  PasswordVerdict verdict = CheckPasswordFitsCodePage(password, kProgramName, MessageIcon::kNone);
  if (!verdict.accepted) ReportVerdict(console, verdict);
  return verdict.accepted;
}

Obtained ReadPasswordFile(CConsole& console, const std::u16string& path, std::u16string* password) {
  std::string bytes;
  uint32_t readError = 0;
  bool read = path == u"-" ? console.ReadInputLine(&bytes) : ReadFirstLineBytes(path, &bytes, &readError);
  std::u16string error;
  bool parsed = read && PasswordFromBytes(bytes, password, &error);
  // Wiped before any return, whether or not the bytes made a password.
  WipeBytes(&bytes);
  if (parsed) return Obtained::kOk;
  // Checked before anything is reported, so an interrupted read gives no error message.
  if (console.Interrupted()) return Obtained::kInterrupted;
  // When the read succeeded, error already holds the reason from PasswordFromBytes.
  if (!read) error = Format(Message::kPasswordFileUnreadable, {CauseOf(readError, path)});
  Report(console, path == u"-" ? Text(Message::kStandardInput) : path, error);
  return Obtained::kRefused;
}

Obtained ObtainNewPassword(CConsole& console, const std::u16string& passwordFile, std::u16string* password,
                           bool hashedInCodePage) {
  if (!passwordFile.empty()) {
    Obtained read = ReadPasswordFile(console, passwordFile, password);
    if (read != Obtained::kOk) return read;
    // Nobody types a file's password twice, so it is passed as its own repeat.
    PasswordVerdict verdict = CheckNewPassword(*password, *password, kProgramName, hashedInCodePage);
    if (verdict.accepted) return Obtained::kOk;
    ReportVerdict(console, verdict);
    return Obtained::kRefused;
  }
  if (!console.Interactive()) return NobodyToAsk(console, Text(Message::kNoPasswordHint));
  for (;;) {
    std::u16string confirmation;
    Obtained typed = Ask(console, Text(Message::kEnterPassword), password);
    if (typed == Obtained::kOk) typed = Ask(console, Text(Message::kRepeatPassword), &confirmation);
    if (typed != Obtained::kOk) return typed;
    PasswordVerdict verdict = CheckNewPassword(*password, confirmation, kProgramName, hashedInCodePage);
    WipePassword(&confirmation);
    if (verdict.accepted) return Obtained::kOk;
    ReportVerdict(console, verdict);
  }
}

// Only the emptiness rule of setting a password applies to a password that is not new: one that
// the code page cannot hold still opens the containers made with it.
Obtained ObtainPassword(CConsole& console, const std::u16string& passwordFile,
                        const std::vector<std::u16string>& containers, bool testOnFirstContainer,
                        std::u16string* password) {
  if (!passwordFile.empty()) {
    Obtained read = ReadPasswordFile(console, passwordFile, password);
    // Passes on a failed read as well as a non-empty password; only an empty one goes on to be
    // reported.
    if (read != Obtained::kOk || !password->empty()) return read;
    ReportVerdict(console, CheckNewPassword(*password, *password, kProgramName));
    return Obtained::kRefused;
  }
  if (!console.Interactive()) return NobodyToAsk(console, Text(Message::kNoPasswordHint));
  CEncryptFile container;
  // The container is opened once and stays open for all tries. When none opens there is nothing to
  // test against, and a typed password is judged by CheckNewPassword without the code page rule.
  bool test = testOnFirstContainer && OpenFirstContainer(containers, &container);
  for (;;) {
    Obtained typed = Ask(console, Text(Message::kPassword), password);
    if (typed != Obtained::kOk) return typed;
    PasswordVerdict verdict = test ? CheckContainerPassword(*password, container, container.GetFileName())
                                   : CheckNewPassword(*password, *password, kProgramName, false);
    if (verdict.accepted) return Obtained::kOk;
    ReportVerdict(console, verdict);
  }
}

Obtained ObtainPasswordChange(CConsole& console, const std::u16string& oldFile, const std::u16string& newFile,
                              const std::vector<std::u16string>& containers, std::u16string* oldPassword,
                              std::u16string* newPassword) {
  bool oldGiven = !oldFile.empty(), newGiven = !newFile.empty();
  // The old password is read first, and the new file is not touched when that fails.
  Obtained read = oldGiven ? ReadPasswordFile(console, oldFile, oldPassword) : Obtained::kOk;
  if (read == Obtained::kOk && newGiven) read = ReadPasswordFile(console, newFile, newPassword);
  if (read != Obtained::kOk) return read;
  // What came from files is judged now: typing the others again could not mend it.
  std::u16string oldProbe = oldGiven ? *oldPassword : u"?", newProbe = newGiven ? *newPassword : u"?";
  const bool anyFormatOne = AnyFormatOneContainer(containers);
  // A password still to be typed is passed as "?", so that it is not refused as empty before
  // anyone was asked. The new one serves as its own repeat, and no container path is given.
  PasswordVerdict verdict =
      CheckPasswordChange(oldProbe, newProbe, newProbe, std::u16string(), kProgramName, anyFormatOne);
  WipePassword(&oldProbe);
  WipePassword(&newProbe);
  if (!verdict.accepted) ReportVerdict(console, verdict);
  if (!verdict.accepted) return Obtained::kRefused;
  if (oldGiven && newGiven) return Obtained::kOk;
  if (!console.Interactive())
    return NobodyToAsk(console, Text(oldGiven ? Message::kNoNewPasswordHint : Message::kNoPasswordHint));
  // Only a typed old password is tested on a container. If one from a file were refused in the
  // loop, each round would ask for the new password again without ever changing the old one.
  std::u16string testedContainer = oldGiven ? std::u16string() : FirstContainerPath(containers);
  for (;;) {
    // A new password from a file is its own repeat, so the comparison in CheckPasswordChange
    // concerns only typed ones.
    std::u16string confirmation = newGiven ? *newPassword : std::u16string();
    Obtained typed = oldGiven ? Obtained::kOk : Ask(console, Text(Message::kOldPassword), oldPassword);
    if (typed == Obtained::kOk && !newGiven) typed = Ask(console, Text(Message::kNewPassword), newPassword);
    if (typed == Obtained::kOk && !newGiven) typed = Ask(console, Text(Message::kRepeatPassword), &confirmation);
    if (typed != Obtained::kOk) return typed;
    verdict = CheckPasswordChange(*oldPassword, *newPassword, confirmation, testedContainer, kProgramName, anyFormatOne);
    WipePassword(&confirmation);
    if (verdict.accepted) return Obtained::kOk;
    ReportVerdict(console, verdict);
  }
}
