// Each file runs as a batch of its own: an output can then go beside its input whatever folder
// that is, and an existing output that nobody can be asked about fails that one file (its
// batch ends) while the next file goes on. What ends a whole batch in the dialog ends the run
// here too: a Cancel answer, Ctrl+C, and a disk error.
#include "cli/batch_command.h"

#include <chrono>
#include <thread>

#include "batch/batch_driver.h"
#include "cli/messages.h"
#include "platform/codepage.h"
#include "platform/path.h"

namespace {

// The driver's figures are polled as the dialog's timer polls them; Ctrl+C is looked at
// more often, so that it takes effect at once.
constexpr int kPollMilliseconds = 150;
constexpr int kInterruptCheckMilliseconds = 10;

enum class RunEnd { kFileDone, kFileEnded, kDiskError, kInterrupted };

// The end of a run seen working is looked for as often as Ctrl+C: the next file, or the exit,
// follows it at once rather than at the next poll.
bool WaitForNextPoll(CConsole& console, const CEncryptFileProcess& job) {
  bool seenRunning = false;
  for (int waited = 0; waited < kPollMilliseconds; waited += kInterruptCheckMilliseconds) {
    if (console.Interrupted()) return false;
    const bool running = job.m_running != 0;
    if (seenRunning && !running) break;
    seenRunning = running;
    std::this_thread::sleep_for(std::chrono::milliseconds(kInterruptCheckMilliseconds));
  }
  return !console.Interrupted();
}

// Polls a running batch of one file until it ends. Ctrl+C cancels it as the dialog's Cancel
// does: the job stops at its next check-point and its output is deleted.
RunEnd WatchBatch(CBatchDriver& driver, CConsole& console) {
  for (;;) {
    if (!WaitForNextPoll(console, driver.job)) {
      driver.Cancel();
      return RunEnd::kInterrupted;
    }
    TickResult result = driver.OnTick();
    if (result == TickResult::kFailed) return RunEnd::kDiskError;
    if (result == TickResult::kEnded) return RunEnd::kFileDone;
  }
}

CZelvorArgs OneFileRequest(const BatchPlan& plan, const std::u16string& file) {
  CZelvorArgs request;
  request.files.push_back(file);
  request.outputFolder = plan.outputFolder.empty() ? FolderBeside(file) : plan.outputFolder;
  request.password = plan.password;
  request.encrypt = plan.encrypt ? 1 : 0;
  request.verb = plan.encrypt ? 1 : 2;
  request.format = plan.format;
  request.cost = plan.cost;
  return request;
}

// A container keeps its plain file's name in the ANSI code page. The name is no secret, so a
// name that loses characters there is only pointed out, with a code page that would keep it.
void NoteNameLoss(const std::u16string& file, CConsole& console) {
  const std::u16string name = platform::FileNamePart(file);
  const uint32_t codePage = platform::AnsiCodePage();
  if (platform::CodePageHolds(name, codePage)) return;
  auto number = [](uint32_t value) { return platform::Utf8ToUtf16(std::to_string(value)); };
  const std::u16string stored = platform::ThroughAnsiCodePage(name);
  const uint32_t keeping = platform::CodePageThatHolds(name);
  Report(console, file,
         keeping ? Format(Message::kNameNotInCodePage, {number(codePage), stored, number(keeping)})
                 : Format(Message::kNameNotInAnyCodePage, {number(codePage), stored}));
}

uint64_t TotalOf(const std::vector<std::u16string>& files) {
  CZelvorArgs all;
  all.files = files;
  return all.TotalSize();
}

}  // namespace

std::u16string FolderBeside(const std::u16string& fullPath) {
  std::u16string folder = platform::FolderPart(fullPath);
  // A file in the root folder of a POSIX system: "/a" has the folder "/".
  if (folder.empty() && !fullPath.empty() && fullPath[0] == platform::kPathSeparator) folder = fullPath.substr(0, 1);
  return folder;
}

int RunBatchCommand(const BatchPlan& plan, CConsole& console) {
  CTerminalFrontEnd frontEnd(console, plan.answers, TotalOf(plan.files));
  uint64_t doneEarlier = 0;
  size_t done = 0;
  RunEnd end = RunEnd::kFileEnded;
  for (size_t i = 0; i < plan.files.size() && !console.Interrupted(); ++i) {
    CZelvorArgs request = OneFileRequest(plan, plan.files[i]);
    CBatchDriver driver(&frontEnd);
    driver.sourcesReadOnly = true;  // a read-only container or file is read as well as any
    driver.runFiles = &plan.files;
    frontEnd.BeginFile(&driver, doneEarlier);
    if (i == 0) frontEnd.StartClock();
    bool started = driver.Begin(&request) != 0;
    // As in the dialog, questions between files do not count as elapsed time.
    if (started) frontEnd.ResumeClock();
    else frontEnd.PauseClock();
    end = started ? WatchBatch(driver, console) : RunEnd::kFileEnded;
    doneEarlier += driver.doneBefore;
    if (end == RunEnd::kFileDone && !frontEnd.FileFailed() && !frontEnd.FileSkipped()) {
      ++done;
      if (!plan.quiet) console.Output(plan.files[i] + u" -> " + frontEnd.Destination());
      if (plan.encrypt && plan.format != 2) NoteNameLoss(plan.files[i], console);
    }
    if (end == RunEnd::kDiskError || end == RunEnd::kInterrupted || frontEnd.Cancelled()) break;
  }
  frontEnd.PauseClock();
  if (console.Interrupted()) {
    Report(console, Text(Message::kInterrupted));
    return 130;
  }
  if (frontEnd.Cancelled()) Report(console, Text(Message::kCancelled));
  return done == plan.files.size() ? 0 : 1;
}
