#pragma once
#include <cstdint>

namespace platform {

// The Windows error number for an errno value.
uint32_t ErrorFromErrno(int error);
// Sets the last-error code from errno and returns 0, for "return FailFromErrno();".
int FailFromErrno();

}  // namespace platform
