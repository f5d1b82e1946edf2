#pragma once
// zlv encrypt and zlv decrypt: the files through the batch driver, on the terminal.
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/terminal_front_end.h"
#include "crypto/container_v2_layout.h"

struct BatchPlan {
  std::vector<std::u16string> files;  // full paths, in order
  std::u16string outputFolder;        // full path; empty: each output beside its input
  std::u16string password;
  bool encrypt = true;
  BatchAnswers answers;
  bool quiet = false;  // no result lines
  int format = 1;      // encrypting: the container format written
  Argon2Cost cost = kV2DefaultCost;
};

// The exit status: 0 when every file was done, 1 when any failed, was skipped or was left
// undone, 130 after Ctrl+C.
int RunBatchCommand(const BatchPlan& plan, CConsole& console);

// The folder an output goes to when none was given: the input's own.
std::u16string FolderBeside(const std::u16string& fullPath);
