#include "ui/file_row_pool.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace {

// Below this many paths a thread costs more than it saves.
constexpr size_t kPathsPerWorker = 16;

}  // namespace

unsigned RecognitionWorkers(size_t count, unsigned hardwareThreads) {
  size_t byCount = std::max<size_t>(1, count / kPathsPerWorker);
  unsigned limit = std::min(kMaxRecognitionWorkers, std::max(2u, hardwareThreads));
  return static_cast<unsigned>(std::min<size_t>(byCount, limit));
}

// Each worker takes the next path not yet taken and writes its row into that path's own place,
// so the order never depends on which worker finished first.
std::vector<RecognizedRow> RecognizeFileRows(const std::vector<std::u16string>& paths, unsigned workers) {
  std::vector<RecognizedRow> rows(paths.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < paths.size();) rows[i].listed = RecognizeFileRow(paths[i], &rows[i].row);
  };
  std::vector<std::thread> threads;
  for (unsigned i = 1; i < workers; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no thread to be had: the others, this one included, do its share
    }
  }
  work();
  for (std::thread& thread : threads) thread.join();
  // A file is opened without sharing, so one that two paths name (twice in a selection, or by
  // two spellings) may have been held by a worker when another tried it: what showed unusable is
  // looked at again, alone, as one-by-one recognising would have.
  for (size_t i = 0; workers > 1 && i < rows.size(); ++i) {
    if (rows[i].listed && !rows[i].row.usable) rows[i].listed = RecognizeFileRow(paths[i], &rows[i].row);
  }
  return rows;
}

std::vector<RecognizedRow> RecognizeFileRows(const std::vector<std::u16string>& paths) {
  return RecognizeFileRows(paths, RecognitionWorkers(paths.size(), std::thread::hardware_concurrency()));
}
