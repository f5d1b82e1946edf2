#include "cli/terminal_front_end.h"

#include "batch/batch_driver.h"
#include "batch/password_rules.h"
#include "cli/progress_line.h"
#include "cli/texts.h"
#include "crypto/encrypt_file.h"
#include "platform/clock.h"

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

// Every message with an OK button only tells that a file is left behind (or that a disk error
// ends the batch); the one question with Yes, No and Cancel is about an existing output.
int CTerminalFrontEnd::ShowMessage(const std::u16string& text, const std::u16string& title, MessageButtons buttons) {
  if (buttons == MessageButtons::kOk) {
    m_failed = true;
    Report(m_console, title, text);
    return kAnswerOk;
  }
  if (m_answers.overwrite) return kAnswerYes;
  if (m_answers.keepBoth) return kAnswerNo;
  if (!m_console.Interactive()) return AnswerOverwriteUnasked(title);
  for (;;) {
    std::u16string line;
    if (!m_console.ReadLine(u"zlv: " + title + u": " + text + texts::kOverwriteChoices, false, &line)) return Cancel();
    std::u16string word = Normalized(line);
    if (IsOneOf(word, {u"y", u"yes", u"是"})) return kAnswerYes;
    if (IsOneOf(word, {u"n", u"no", u"否"})) return kAnswerNo;
    if (IsOneOf(word, {u"c", u"cancel", u"取消"})) return Cancel();
  }
}

// Nobody to ask: the file fails, the batch goes on. Cancel ends this file's one-file batch only.
int CTerminalFrontEnd::AnswerOverwriteUnasked(const std::u16string& path) {
  m_failed = true;
  Report(m_console, path, texts::kExistsIgnored);
  Hint(m_console, texts::kExistsHint);
  return kAnswerCancel;
}

// As the per-container password dialog: tried until it opens the container; an empty line
// offers what the dialog's buttons offer, retry, skip or cancel.
int CTerminalFrontEnd::AskFilePassword(CEncryptFile& container, std::u16string* password) {
  std::u16string name = container.GetFileName();
  if (!m_console.Interactive()) {
    m_skipped = true;
    Report(m_console, container.m_path, texts::kWrongPasswordIgnored);
    return kAnswerSkip;
  }
  Report(m_console, texts::kDecryptCaption, texts::kFileName + name);
  for (;;) {
    std::u16string typed;
    if (!m_console.ReadLine(texts::kFilePassword, true, &typed)) return Cancel();
    PasswordVerdict verdict = CheckContainerPassword(typed, container, texts::kDecryptCaption);
    if (verdict.accepted) {
      *password = typed;
      WipePassword(&typed);
      return kAnswerOk;
    }
    Report(m_console, name, verdict.text);
    bool empty = typed.empty();
    WipePassword(&typed);
    if (!empty) continue;
    int choice = AskAfterEmptyPassword();
    if (choice != kAnswerOk) return choice;
  }
}

// kAnswerOk: try again.
int CTerminalFrontEnd::AskAfterEmptyPassword() {
  for (;;) {
    std::u16string line;
    if (!m_console.ReadLine(texts::kPasswordChoices, false, &line)) return Cancel();
    std::u16string word = Normalized(line);
    if (IsOneOf(word, {u"r", u"重试"})) return kAnswerOk;
    if (IsOneOf(word, {u"s", u"跳过"})) {
      m_skipped = true;
      return kAnswerSkip;
    }
    if (IsOneOf(word, {u"c", u"取消"})) return Cancel();
  }
}

int CTerminalFrontEnd::Cancel() {
  m_cancelled = true;
  return kAnswerCancel;
}

void CTerminalFrontEnd::SetTitle(const std::u16string& title) {
  m_title = title;
  if (m_driver) m_destination = m_driver->job.GetDestination();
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
