#pragma once
// zlv convert: each container rewritten in the other format, through the container reader, so
// that no plain byte reaches the disk. The new container is written beside the old one under a
// partial name, read back and compared, and only then renamed over the old one: a kill at any
// moment leaves the old container whole.
#include <string>
#include <vector>

#include "cli/console.h"
#include "crypto/container_v2_layout.h"

struct ConvertPlan {
  int format = 2;                   // the format written
  Argon2Cost cost = kV2DefaultCost;  // format 2's password hash
  std::u16string password;          // opens the containers
  std::u16string newPassword;       // protects the new ones (the same unless asked otherwise)
  bool quiet = false;
};

// The exit status: 0 when every container was converted (or was already in the format), 1 when
// any was not, 130 after Ctrl+C.
int RunConvert(const std::vector<std::u16string>& containers, const ConvertPlan& plan, CConsole& console);
