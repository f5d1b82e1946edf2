#include "batch/batch_driver.h"

#include "batch/batch_messages.h"
#include "batch/fitted_name.h"
#include "batch/output_names.h"
#include "crypto/password_keys.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/path.h"

using namespace platform;

namespace {

void WipeString(std::u16string* text) {
  if (!text->empty()) SecureWipe(&(*text)[0], text->size() * sizeof(char16_t));
  text->clear();
}

BatchMessage FailureMessage(uint32_t errorCode) {
  if (errorCode == kErrorDiskFull) return BatchMessage::kDiskFull;
  if (errorCode == kErrorDamagedContainer) return BatchMessage::kContainerDamaged;
  // A run that ended before its total: the job records the end of the file, or invalid data
  // when a container ends inside a block, and a run that stopped short without any code is the
  // same case.
  if (errorCode == kErrorHandleEof || errorCode == kErrorInvalidData || errorCode == kErrorSuccess)
    return BatchMessage::kReadIncomplete;
  return BatchMessage::kDiskWriteError;
}

}  // namespace

CBatchDriver::CBatchDriver(CBatchFrontEnd* frontEnd) : m_frontEnd(frontEnd) {}

CBatchDriver::~CBatchDriver() {
  if (m_jobPrepared) DiscardCurrentOutput();
}

int CBatchDriver::Begin(const CZelvorArgs* request) {
  args = request;
  totalBytes = args->TotalSize();
  doneBefore = 0;
  fileDone = 0;
  fileTotal = 0;
  nextFile = 0;
  m_paused = false;
  m_ended = false;
  m_clock.Start(TickCount());
  if (!StartNextFile()) {
    EndBatch();
    return 0;
  }
  job.Start();
  return 1;
}

int CBatchDriver::StartNextFile() {
  while (nextFile < args->files.size()) {
    std::u16string source = args->files[nextFile++];
    FileStep step = PrepareFile(source);
    if (step == FileStep::kPrepared) return 1;
    if (step == FileStep::kEndBatch) return 0;
  }
  return 0;
}

// One file up to a keyed job, or a reason to pass over it or end the batch.
CBatchDriver::FileStep CBatchDriver::PrepareFile(const std::u16string& source) {
  std::u16string output, filePassword;
  FileStep step = DecideOutputPath(source, &output, &filePassword);
  if (step == FileStep::kPrepared) {
    CLargeFile plainFile;  // unless sourcesReadOnly, a read-only source fails here
    int opened =
        sourcesReadOnly ? plainFile.OpenForReading(source.c_str()) : plainFile.Open(source.c_str(), kOpenExisting);
    if (!opened) {
      m_frontEnd->ShowMessage(BatchMessage::kCannotReadSource, source, MessageButtons::kOk);
      step = FileStep::kNextFile;
    }
  }
  if (step == FileStep::kPrepared) step = SettleExistingOutput(&output);
  if (step == FileStep::kPrepared) step = CreateJob(source, output, filePassword);
  WipeString(&filePassword);
  return step;
}

CBatchDriver::FileStep CBatchDriver::DecideOutputPath(const std::u16string& source, std::u16string* output,
                                                      std::u16string* filePassword) {
  if (args->encrypt) {
    *output = JoinPath(args->outputFolder, FileNamePart(source) + u".zlv");
    return FileStep::kPrepared;
  }
  return ContainerOutputPath(source, output, filePassword);
}

// A source that does not open as a container has no output path; the job's Create reports it.
CBatchDriver::FileStep CBatchDriver::ContainerOutputPath(const std::u16string& source, std::u16string* output,
                                                         std::u16string* filePassword) {
  FileStep strong = StrongContainerOutputPath(source, output, filePassword);
  if (strong != FileStep::kNotStrong) return strong;
  CEncryptFile container;
  int opened = sourcesReadOnly ? container.OpenForReading(source.c_str()) : container.Open(source.c_str());
  if (!opened) return FileStep::kPrepared;
  if (!container.CheckPassword(args->password.c_str())) {
    int answer = AskContainerPassword(container, filePassword);
    if (answer == kAnswerSkip) {
      doneBefore += container.m_fileSize;
      return FileStep::kNextFile;
    }
    if (answer != kAnswerOk) return FileStep::kEndBatch;
  }
  *output = JoinPath(args->outputFolder, FittedOutputName(container.m_name, source));
  return FileStep::kPrepared;
}

// A strong container (format 2) is opened through the container reader; any other source is left
// to the format-1 path above.
CBatchDriver::FileStep CBatchDriver::StrongContainerOutputPath(const std::u16string& source, std::u16string* output,
                                                               std::u16string* filePassword) {
  CContainerReader reader;
  if (!reader.Open(source.c_str()) || reader.Format() != 2) return FileStep::kNotStrong;
  if (!reader.CheckPassword(args->password.c_str())) {
    int answer = kAnswerCancel;
    for (;;) {
      WipeString(filePassword);
      answer = m_frontEnd->AskStrongFilePassword(source, reader, filePassword);
      if (answer != kAnswerOk || reader.CheckPassword(filePassword->c_str())) break;
    }
    if (answer == kAnswerSkip) {
      doneBefore += reader.FileSize();
      return FileStep::kNextFile;
    }
    if (answer != kAnswerOk) return FileStep::kEndBatch;
  }
  *output = JoinPath(args->outputFolder, FittedOutputName(reader.Name(), source));
  return FileStep::kPrepared;
}

// Where a name may hold only 255 bytes of UTF-8, a longer stored name (a Windows name of about 85
// Chinese characters) is shortened as zlv mount shortens it, and the front end says so.
std::u16string CBatchDriver::FittedOutputName(const std::u16string& storedName, const std::u16string& source) {
  std::u16string name = SafeOutputName(storedName, FileNamePart(source));
  if (!kNamesLimitedInUtf8Bytes) return name;
  std::u16string fitted = FittedStoredName(storedName, FileNamePart(source));
  if (fitted != name) m_frontEnd->NoteShortenedName(source, fitted);
  return fitted;
}

// OK is taken only with a password that opens the container: a front end that cannot ask again
// answers Skip or Cancel. Any answer but OK and Skip ends the batch, as Cancel does.
int CBatchDriver::AskContainerPassword(CEncryptFile& container, std::u16string* password) {
  for (;;) {
    WipeString(password);
    int answer = m_frontEnd->AskFilePassword(container, password);
    if (answer != kAnswerOk) return answer == kAnswerSkip ? kAnswerSkip : kAnswerCancel;
    if (container.CheckPassword(password->c_str())) return kAnswerOk;
  }
}

// An output that is a file of the run (the source itself, or a container named like the file
// another one holds), or that reaches another file by its short alias, is never offered for
// replacing: the output takes a new name instead. An
// agreed overwrite replaces the old file only once the new one is complete.
CBatchDriver::FileStep CBatchDriver::SettleExistingOutput(std::u16string* output) {
  m_replaceOutput = false;
  if (output->empty() || !PathExists(*output)) return FileStep::kPrepared;
  if (IsFileOfRun(*output) || NamesAnotherFile(*output)) {
    *output = MakeUniqueName(*output);
    return FileStep::kPrepared;
  }
  int answer = m_frontEnd->ShowMessage(BatchMessage::kOutputExists, *output, MessageButtons::kYesNoCancel);
  if (answer == kAnswerYes) {
    if (!IsFolder(*output)) {
      m_replaceOutput = true;
      return FileStep::kPrepared;
    }
    SetLastErrorCode(kErrorAccessDenied);
    m_frontEnd->ShowMessage(BatchMessage::kCannotOverwrite, *output, MessageButtons::kOk);
    return FileStep::kNextFile;
  }
  if (answer == kAnswerNo) {
    *output = MakeUniqueName(*output);
    return FileStep::kPrepared;
  }
  return FileStep::kEndBatch;
}

bool CBatchDriver::IsFileOfRun(const std::u16string& path) const {
  for (const auto& file : runFiles ? *runFiles : args->files)
    if (IsSameFile(path, file)) return true;
  return false;
}

// The output is made under the first free partial name beside its own name, created exclusively
// (never through a link), and takes its own name once it is complete. A partial output that a
// killed run of this user left under the first name (it may hold plaintext) is removed first.
int CBatchDriver::CreateUnderPartialName() {
  constexpr uint64_t kNamesTried = 1000;
  for (uint64_t n = 0; n < kNamesTried; ++n) {
    job.m_partial = PartialOutputPath(job.m_destination, n);
    if (job.Create()) return 1;
    uint32_t error = LastErrorCode();
    if (error != kErrorFileExists && error != kErrorAlreadyExists) return 0;
    if (n == 0 && RemoveAbandonedFileOfOurs(job.m_partial)) {
      m_frontEnd->NoteStalePartialRemoved(job.m_partial);
      if (job.Create()) return 1;
      error = LastErrorCode();
      if (error != kErrorFileExists && error != kErrorAlreadyExists) return 0;
    }
  }
  return 0;
}

CBatchDriver::FileStep CBatchDriver::CreateJob(const std::u16string& source, const std::u16string& output,
                                               const std::u16string& filePassword) {
  job.m_encrypt = args->encrypt ? 1 : 0;
  job.m_source = source;
  job.m_destination = output;
  job.m_sourceReadOnly = sourcesReadOnly;
  job.m_format = args->encrypt ? args->format : 1;
  job.m_cost = args->cost;
  if (!CreateUnderPartialName()) {
    m_frontEnd->ShowMessage(BatchMessage::kCannotPrepareJob, source, MessageButtons::kOk);
    return FileStep::kNextFile;
  }
  m_frontEnd->SetTitle((args->encrypt ? kEncryptingTitle : kDecryptingTitle) + FileNamePart(source));
  if (args->encrypt) {
    job.SetPassword(args->password.c_str());
  } else if (!job.CheckPassword(args->password.c_str())) {
    job.CheckPassword(filePassword.c_str());
  }
  fileDone = 0;
  fileTotal = job.m_total;
  m_jobPrepared = true;
  return FileStep::kPrepared;
}

// The worker writes the error code and the final count before it clears m_running. A failure
// is tested before completion: a run can fail after its last byte (the trailer of a container,
// the cut of a plain file's filler), and such an output is not finished.
TickResult CBatchDriver::OnTick() {
  if (m_ended) return TickResult::kEnded;
  if (!m_jobPrepared || m_paused) return TickResult::kWaiting;
  if (job.m_running) return ShowRunning();
  if (job.m_lastError != 0) return FailCurrentFile(job.m_lastError);
  if (job.m_done == job.m_total) return CollectFinishedFile();
  return WaitOrReportStall();
}

TickResult CBatchDriver::ShowRunning() {
  fileDone = job.m_done;
  ShowFigures(0);
  return TickResult::kRunning;
}

// Neither running, failed nor finished: the worker has taken Start but not begun its run yet,
// or the run ended short without a code. The worker takes a further command only inside the run
// (at a check-point, m_running still 1) or after it (idle, m_running 0), which tells them apart.
TickResult CBatchDriver::WaitOrReportStall() {
  job.Pause();
  if (job.m_running) {
    job.Start();
    return TickResult::kWaiting;
  }
  if (job.m_lastError != 0) return FailCurrentFile(job.m_lastError);
  if (job.m_done == job.m_total) return CollectFinishedFile();
  return FailCurrentFile(kErrorSuccess);
}

// An empty file is "done" before its run has even begun (0 of 0), so its counters are final only
// once Stop has seen the worker end: a failure of that run is still reported as one.
// The output takes its own name only now, complete and closed: replacing the old file the user
// agreed to overwrite in that one step, or, when there was none, never replacing one that has
// appeared since.
TickResult CBatchDriver::CollectFinishedFile() {
  job.Stop();
  if (job.m_lastError != 0) return FailCurrentFile(job.m_lastError);
  uint64_t size = FinishedFileSize();
  job.CloseFiles();
  bool named = MoveFileTo(job.OutputPath(), job.GetDestination(), m_replaceOutput) != 0;
  if (named) {
    doneBefore += size;
    fileDone = 0;
    ShowFigures(100);
  } else {
    ReportNotReplaced(LastErrorCode());
  }
  m_jobPrepared = false;
  PauseClock();
  if (!StartNextFile()) {
    EndBatch();
    return TickResult::kEnded;
  }
  ResumeClock();
  job.Start();
  return TickResult::kNextFile;
}

// The output could not take its name: the old output the user agreed to replace is read-only or
// held open, or a file took the name during the job. What holds the name stays, the new output
// goes, and the batch goes on as after an old output that could not be deleted.
void CBatchDriver::ReportNotReplaced(uint32_t errorCode) {
  DeleteFileAt(job.OutputPath());
  SetLastErrorCode(errorCode);
  m_frontEnd->ShowMessage(BatchMessage::kCannotOverwrite, job.GetDestination(), MessageButtons::kOk);
}

// The source's size, as the batch total counts it: the plain file, or the whole container.
uint64_t CBatchDriver::FinishedFileSize() {
  if (!job.m_encrypt) return job.ContainerSize();
  uint64_t size = 0;
  return FileGetSize(job.m_plainFile.m_hFile, &size) ? size : 0;
}

TickResult CBatchDriver::FailCurrentFile(uint32_t errorCode) {
  PauseClock();
  m_frontEnd->ShowMessage(FailureMessage(errorCode), kDiskErrorTitle, MessageButtons::kOk);
  DiscardCurrentOutput();
  EndBatch();
  return TickResult::kFailed;
}

void CBatchDriver::Pause() {
  if (m_paused || !m_jobPrepared || m_ended) return;
  PauseClock();
  job.Pause();
  m_paused = true;
}

// Pause was taken either at a check-point, where the worker waits with m_running still 1, or by
// an idle worker whose run had already ended. Only the first is started again; the finished
// run is left for the next tick to collect and is never run a second time over its output.
void CBatchDriver::Continue() {
  if (!m_paused) return;
  m_paused = false;
  if (job.m_running) job.Start();
  ResumeClock();
}

void CBatchDriver::Cancel() {
  if (m_jobPrepared) DiscardCurrentOutput();
  m_paused = false;
  m_ended = true;
}

void CBatchDriver::DiscardCurrentOutput() {
  job.Stop();
  job.CloseFiles();
  DeleteFileAt(job.OutputPath());  // the partial output only: an old output stays as it was
  m_jobPrepared = false;
}

void CBatchDriver::EndBatch() {
  m_ended = true;
  m_frontEnd->EndBatch();
}

void CBatchDriver::PauseClock() {
  m_clock.Pause(TickCount());
  m_frontEnd->PauseClock();
}

void CBatchDriver::ResumeClock() {
  m_clock.Resume(TickCount());
  m_frontEnd->ResumeClock();
}

void CBatchDriver::ShowFigures(int filePercent) {
  m_frontEnd->ShowProgress(
      ComputeProgress(doneBefore, fileDone, fileTotal, totalBytes, m_clock.Elapsed(TickCount()), filePercent));
}
