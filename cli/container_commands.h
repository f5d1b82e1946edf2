#pragma once
// zlv info, zlv check and zlv passwd: one container after another, one result each. Each
// returns the exit status: 0 when every container gave the result asked for, 1 otherwise,
// 130 after Ctrl+C.
#include <string>
#include <vector>

#include "cli/console.h"
#include "crypto/container_v2_layout.h"

struct InfoOptions {
  bool quiet = false;  // nothing on standard output; the status says which containers open
  bool json = false;   // one JSON object per line and container, also with quiet
};

// The header's fields, the stored name and the plain size; no password needed.
int RunInfo(const std::vector<std::u16string>& containers, const InfoOptions& options, CConsole& console);
// Tests the password on each container and writes nothing.
int RunCheck(const std::vector<std::u16string>& containers, const std::u16string& password, bool quiet,
             CConsole& console);
// Changes each container's password in place, reporting for each what the change-password
// command writes into its row (done, wrong password, cannot open), or that it is read-only.
// A format-2 container takes newCost when given, else keeps its own.
int RunPasswd(const std::vector<std::u16string>& containers, const std::u16string& oldPassword,
              const std::u16string& newPassword, bool quiet, CConsole& console, const Argon2Cost* newCost = nullptr);
