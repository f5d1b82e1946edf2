#pragma once
// CBatchDriver takes a batch request through file jobs, one file after another: output names,
// the overwrite question, container passwords, failures and the clean-up of partial outputs.
// It runs on one thread (the user-interface thread); only the job's worker touches file data.
// The window or terminal that shows the batch is reached through CBatchFrontEnd, and polls
// OnTick: every 50 ms until the first file change or continue, then every 500 ms.
#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch_front_end.h"
#include "batch/progress_figures.h"
#include "batch/zelvor_args.h"
#include "job/encrypt_file_process.h"

enum class TickResult {
  kWaiting,   // paused, or the job has not started working yet
  kRunning,   // progress shown
  kNextFile,  // a file was collected and the next one started
  kEnded,     // the batch is over: last file done or a question cancelled (EndBatch was
              // called then), or Cancel
  kFailed,    // a job failed: the message was shown, the partial output deleted, EndBatch called
};

class CBatchDriver {
 public:
  explicit CBatchDriver(CBatchFrontEnd* frontEnd);
  // A job still under way when the driver goes is stopped and its output deleted.
  ~CBatchDriver();
  CBatchDriver(const CBatchDriver&) = delete;
  CBatchDriver& operator=(const CBatchDriver&) = delete;

  // Starts the batch: totals, clock, first file. Nonzero when a first job runs; otherwise
  // EndBatch has been called.
  int Begin(const CZelvorArgs* request);
  int StartNextFile();
  TickResult OnTick();
  // Pause holds the job at its next check-point and stops the clock; Continue goes on. A run
  // that ended before the pause took is not run again: the next tick collects it.
  void Pause();
  void Continue();
  // Stops the current job and deletes its output, even a complete one; outputs of files
  // finished earlier stay. The front end that called it closes itself (EndBatch is not called).
  void Cancel();
  bool IsPaused() const { return m_paused; }
  bool IsEnded() const { return m_ended; }

  const CZelvorArgs* args = nullptr;
  size_t nextFile = 0;  // index into args->files
  uint64_t doneBefore = 0;
  uint64_t totalBytes = 0;
  uint64_t fileDone = 0;
  uint64_t fileTotal = 0;
  CEncryptFileProcess job{1};
  // Sources are opened for reading only (zlv); the program opens them for reading and writing,
  // so that a read-only source is reported as one that cannot be read.
  bool sourcesReadOnly = false;
  // Every file of the run, when the request holds only some of them (zlv runs one request per
  // file); null: the request's files. No output ever takes the place of one of them.
  const std::vector<std::u16string>* runFiles = nullptr;

 private:
  enum class FileStep { kPrepared, kNextFile, kEndBatch, kNotStrong };  // kNotStrong: not a format-2 container

  FileStep PrepareFile(const std::u16string& source);
  FileStep DecideOutputPath(const std::u16string& source, std::u16string* output, std::u16string* filePassword);
  FileStep ContainerOutputPath(const std::u16string& source, std::u16string* output, std::u16string* filePassword);
  int AskContainerPassword(CEncryptFile& container, std::u16string* password);
  FileStep StrongContainerOutputPath(const std::u16string& source, std::u16string* output, std::u16string* filePassword);
  std::u16string FittedOutputName(const std::u16string& storedName, const std::u16string& source);
  FileStep SettleExistingOutput(std::u16string* output);
  bool IsFileOfRun(const std::u16string& path) const;
  int CreateUnderPartialName();
  FileStep CreateJob(const std::u16string& source, const std::u16string& output, const std::u16string& filePassword);

  TickResult ShowRunning();
  TickResult CollectFinishedFile();
  void ReportNotReplaced(uint32_t errorCode);
  TickResult WaitOrReportStall();
  TickResult FailCurrentFile(uint32_t errorCode);
  uint64_t FinishedFileSize();
  void DiscardCurrentOutput();
  void EndBatch();
  void PauseClock();
  void ResumeClock();
  void ShowFigures(int filePercent);

  CBatchFrontEnd* m_frontEnd;
  CProgressClock m_clock;
  bool m_paused = false;
  bool m_jobPrepared = false;  // a job was prepared and its file is not collected yet
  bool m_replaceOutput = false;  // the user agreed to replace the file at the current output path
  bool m_ended = false;
};
