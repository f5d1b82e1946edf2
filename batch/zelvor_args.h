#pragma once
// CZelvorArgs: the batch request, the one record through which start-up and the main window
// tell the batch what to do. Written by start-up and the main window's commands, only read
// by the batch. Nothing here checks the listed files; each is judged when the batch takes it.
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/container_v2_layout.h"

class CZelvorArgs {
 public:
  CZelvorArgs();
  virtual ~CZelvorArgs();

  // The sum of the sizes of the listed files that open as a job's plain source would (read and
  // write access, no sharing, existing files only), in list order; any other file counts 0.
  uint64_t TotalSize() const;

  std::vector<std::u16string> files;  // full paths, in the order they are processed
  std::u16string outputFolder;        // receives every output file
  std::u16string password;            // the batch password; empty: not asked yet
  int32_t encrypt;                    // 1: plain files into containers; 0: containers back
  int32_t verb;                       // how the run started: 0 none, 1 encrypt, 2 decrypt, 3 modify
  std::u16string sourceFolder;        // where the files came from; the default output folder
  int32_t format = 1;                 // encrypting: 1, or 2 for the strong container
  Argon2Cost cost = kV2DefaultCost;   // encrypting format 2: the password hash's cost
};
