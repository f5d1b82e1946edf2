#pragma once
// CBatchDriver takes a batch request through file jobs, one file after another: output names,
// the overwrite question, container passwords, failures and the clean-up of partial outputs.
// It runs on one thread (the user-interface thread); only the job's worker touches file data.
// The window or terminal that shows the batch is reached through CBatchFrontEnd, and polls
// OnTick: every 50 ms until the first file change or continue, then every 500 ms.
#include <cstdint>
#include <string>

#include "batch/batch_front_end.h"
#include "batch/progress_figures.h"
#include "batch/zelvor_args.h"
#include "job/encrypt_file_process.h"

enum class TickResult {
  kWaiting,   // the job has not started working yet
  kRunning,   // progress shown
  kNextFile,  // a file was collected and the next one started
  kEnded,     // the batch is over (last file done, or the user ended it): EndBatch was called
  kFailed,    // a job failed: the message was shown, the partial output deleted, EndBatch called
};

class CBatchDriver {
 public:
  explicit CBatchDriver(CBatchFrontEnd* frontEnd);

  // Starts the batch: totals, clock, first file. Nonzero when a first job runs; otherwise
  // EndBatch has been called.
  int Begin(const CZelvorArgs* request);
  int StartNextFile();
  TickResult OnTick();
  void Pause();
  void Continue();
  // Stops the current job and deletes its output, even a complete one.
  void Cancel();
  bool IsPaused() const { return m_paused; }

  const CZelvorArgs* args = nullptr;
  size_t nextFile = 0;  // index into args->files
  uint64_t doneBefore = 0;
  uint64_t totalBytes = 0;
  uint64_t fileDone = 0;
  uint64_t fileTotal = 0;
  CEncryptFileProcess job{1};

 private:
  CBatchFrontEnd* m_frontEnd;
  CProgressClock m_clock;
  bool m_paused = false;
};
