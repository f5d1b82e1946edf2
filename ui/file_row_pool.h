#pragma once
// Recognising many paths at once, as adding a folder or a large selection does: the rows are made
// by RecognizeFileRow on a few worker threads (opening files is mostly waiting), and come back in
// the order of the paths, exactly as recognising them one after another gives them.
#include <cstddef>
#include <string>
#include <vector>

#include "ui/file_row.h"

struct RecognizedRow {
  bool listed = false;  // false for a folder, which gets no row
  FileRow row;
};

// The number of threads worth starting for count paths: none beyond the caller's own for a few
// paths, at most kMaxRecognitionWorkers.
constexpr unsigned kMaxRecognitionWorkers = 4;
unsigned RecognitionWorkers(size_t count, unsigned hardwareThreads);

// Rows for paths, in their order, recognised on workers threads in all (1: on the caller's alone).
std::vector<RecognizedRow> RecognizeFileRows(const std::vector<std::u16string>& paths, unsigned workers);
// The same with RecognitionWorkers for this machine.
std::vector<RecognizedRow> RecognizeFileRows(const std::vector<std::u16string>& paths);
