#include "cli/terminal_front_end.h"

#include <string>

#include "batch/batch_driver.h"
#include "batch/password_rules.h"
#include "cli/failure_causes.h"
#include "cli/messages.h"
#include "cli/passwords.h"
#include "cli/progress_line.h"
#include "crypto/encrypt_file.h"
#include "job/large_file.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/path.h"

namespace {

// A typed answer without surrounding blanks, ASCII letters in lower case.
std::u16string Normalized(const std::u16string& line) {
  size_t first = line.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return std::u16string();
  size_t last = line.find_last_not_of(u" \t");
  std::u16string word = line.substr(first, last - first + 1);
  for (char16_t& c : word) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return word;
}

bool IsOneOf(const std::u16string& word, std::initializer_list<const char16_t*> choices) {
  for (const char16_t* choice : choices) {
    if (word == choice) return true;
  }
  return false;
}

}  // namespace

CTerminalFrontEnd::CTerminalFrontEnd(CConsole& console, const BatchAnswers& answers, uint64_t totalBytes)
    : m_console(console), m_answers(answers), m_totalBytes(totalBytes) {}

void CTerminalFrontEnd::BeginFile(const CBatchDriver* driver, uint64_t doneEarlier) {
  m_driver = driver;
  m_doneEarlier = doneEarlier;
  m_title.clear();
  m_destination.clear();
  m_failed = m_skipped = false;
}

void CTerminalFrontEnd::StartClock() {
  m_clock.Start(platform::TickCount());
  m_clockRunning = true;
}

// The question about an existing output is answered; every other message tells that a file is
// left behind, or that a disk error ends the batch. The driver's texts do not say why: zlv adds
// the cause, from the error code the failed step left and by looking at the files again.
int CTerminalFrontEnd::ShowMessage(BatchMessage message, const std::u16string& title, MessageButtons) {
  uint32_t errorCode = platform::LastErrorCode();
  if (message == BatchMessage::kOutputExists) return AnswerOverwrite(title);
  m_failed = true;
  // A disk error's title names no file: the source at hand is the subject.
  std::u16string subject = m_driver && title == kDiskErrorTitle ? m_driver->job.m_source : title;
  Report(m_console, subject, Explain(message, subject, errorCode));
  return kAnswerOk;
}

std::u16string CTerminalFrontEnd::Explain(BatchMessage message, const std::u16string& path, uint32_t errorCode) {
  switch (message) {
    case BatchMessage::kCannotReadSource: {
      CLargeFile source;
      if (source.OpenForReading(path.c_str())) return Text(Message::kCannotReadSource);
      return Format(Message::kCannotOpenSource, {CauseOf(platform::LastErrorCode(), path)});
    }
    case BatchMessage::kCannotOverwrite: return Format(Message::kCannotOverwrite, {CauseOf(errorCode, path)});
    case BatchMessage::kCannotPrepareJob:
      if (!m_driver) return Text(Message::kCannotPrepareJob);
      return WhyJobNotPrepared(m_driver->args->encrypt != 0, path, m_driver->job.m_destination, errorCode);
    case BatchMessage::kDiskFull: return Text(Message::kDiskFull);
    case BatchMessage::kReadIncomplete: return Text(Message::kReadIncomplete);
    case BatchMessage::kContainerDamaged:
      return Format(Message::kContainerDamagedAt, {platform::Utf8ToUtf16(std::to_string(m_driver ? m_driver->job.DamagedAt() : 0))});
    case BatchMessage::kDiskWriteError:
    case BatchMessage::kOutputExists: break;  // the question is asked, not explained
  }
  uint32_t jobError = m_driver ? m_driver->job.m_lastError.load() : errorCode;
  return Format(Message::kDiskWriteError, {CauseOf(jobError, path)});
}

int CTerminalFrontEnd::AnswerOverwrite(const std::u16string& path) {
  if (m_answers.overwrite) return kAnswerYes;
  if (m_answers.keepBoth) return kAnswerNo;
  if (!m_console.Interactive()) return AnswerOverwriteUnasked(path);
  for (;;) {
    std::u16string line;
    if (!m_console.ReadLine(u"zlv: " + path + u": " + Text(Message::kOverwriteQuestion), false, &line)) return Cancel();
    std::u16string word = Normalized(line);
    if (IsOneOf(word, {u"y", u"yes", u"是", u"覆盖"})) return kAnswerYes;
    if (IsOneOf(word, {u"n", u"no", u"否", u"保留两者"})) return kAnswerNo;
    if (IsOneOf(word, {u"c", u"cancel", u"取消"})) return Cancel();
  }
}

// Nobody to ask: the file fails, the batch goes on. Cancel ends this file's one-file batch only.
int CTerminalFrontEnd::AnswerOverwriteUnasked(const std::u16string& path) {
  m_failed = true;
  Report(m_console, path, Text(Message::kExistsIgnored));
  Hint(m_console, Text(Message::kExistsHint));
  return kAnswerCancel;
}

// As the per-container password dialog: tried until it opens the container; an empty line
// offers what the dialog's buttons offer, retry, skip or cancel.
int CTerminalFrontEnd::AskFilePassword(CEncryptFile& container, std::u16string* password) {
  std::u16string name = container.GetFileName();
  if (!m_console.Interactive()) {
    m_skipped = true;
    Report(m_console, container.m_path, Text(Message::kWrongPasswordIgnored));
    return kAnswerSkip;
  }
  Report(m_console, Format(Message::kAskFilePassword, {name}));
  for (;;) {
    std::u16string typed;
    if (!m_console.ReadLine(Text(Message::kFilePassword), true, &typed)) return Cancel();
    PasswordVerdict verdict = CheckContainerPassword(typed, container, name);
    if (verdict.accepted) {
      *password = typed;
      WipePassword(&typed);
      return kAnswerOk;
    }
    Report(m_console, name, VerdictText(verdict));
    bool empty = typed.empty();
    WipePassword(&typed);
    if (!empty) continue;
    int choice = AskAfterEmptyPassword();
    if (choice != kAnswerOk) return choice;
  }
}

// The same for a strong container, whose name stays hidden until its password is given.
int CTerminalFrontEnd::AskStrongFilePassword(const std::u16string& source, CContainerReader& reader,
                                             std::u16string* password) {
  std::u16string name = platform::FileNamePart(source);
  if (!m_console.Interactive()) {
    m_skipped = true;
    Report(m_console, source, Text(Message::kWrongPasswordIgnored));
    return kAnswerSkip;
  }
  Report(m_console, Format(Message::kAskFilePassword, {name}));
  for (;;) {
    std::u16string typed;
    if (!m_console.ReadLine(Text(Message::kFilePassword), true, &typed)) return Cancel();
    if (!typed.empty() && reader.CheckPassword(typed.c_str())) {
      *password = typed;
      WipePassword(&typed);
      return kAnswerOk;
    }
    bool empty = typed.empty();
    WipePassword(&typed);
    if (!empty) {
      Report(m_console, name, Text(Message::kPasswordWrongTryAgain));
      continue;
    }
    Report(m_console, name, Text(Message::kPasswordEmpty));
    int choice = AskAfterEmptyPassword();
    if (choice != kAnswerOk) return choice;
  }
}

// kAnswerOk: try again.
int CTerminalFrontEnd::AskAfterEmptyPassword() {
  for (;;) {
    std::u16string line;
    if (!m_console.ReadLine(Text(Message::kPasswordChoices), false, &line)) return Cancel();
    std::u16string word = Normalized(line);
    if (IsOneOf(word, {u"r", u"retry", u"重试"})) return kAnswerOk;
    if (IsOneOf(word, {u"s", u"skip", u"跳过"})) {
      m_skipped = true;
      return kAnswerSkip;
    }
    if (IsOneOf(word, {u"c", u"cancel", u"取消"})) return Cancel();
  }
}

int CTerminalFrontEnd::Cancel() {
  m_cancelled = true;
  return kAnswerCancel;
}

void CTerminalFrontEnd::NoteShortenedName(const std::u16string& source, const std::u16string& shortened) {
  Report(m_console, source, Format(Message::kNameShortened, {shortened}));
}

void CTerminalFrontEnd::NoteStalePartialRemoved(const std::u16string& partial) {
  Report(m_console, partial, Text(Message::kStalePartialRemoved));
}

// The driver's title is the dialog's; the line shows the same in zlv's language.
void CTerminalFrontEnd::SetTitle(const std::u16string& title) {
  m_title = title;
  if (!m_driver) return;
  m_destination = m_driver->job.GetDestination();
  std::u16string name = platform::FileNamePart(m_driver->job.m_source);
  m_title = Format(m_driver->args->encrypt ? Message::kEncrypting : Message::kDecrypting, {name});
}

// The driver's own figures cover one file's batch; the line shows the whole run's, computed
// the same way from the bytes of the files before and the run's clock.
void CTerminalFrontEnd::ShowProgress(const ProgressDisplay& display) {
  if (m_answers.quiet || !m_console.ShowsStatus() || !m_driver) return;
  uint32_t elapsed = m_clock.Elapsed(platform::TickCount());
  uint64_t before = m_doneEarlier + m_driver->doneBefore;
  ProgressDisplay run = ComputeProgress(before, m_driver->fileDone, m_driver->fileTotal, m_totalBytes, elapsed,
                                        display.filePercent);
  m_console.Status(FormatProgressLine(run, BytesPerSecond(before + m_driver->fileDone, elapsed), m_title));
}

void CTerminalFrontEnd::PauseClock() {
  if (!m_clockRunning) return;
  m_clock.Pause(platform::TickCount());
  m_clockRunning = false;
}

void CTerminalFrontEnd::ResumeClock() {
  if (m_clockRunning) return;
  m_clock.Resume(platform::TickCount());
  m_clockRunning = true;
}
