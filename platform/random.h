#pragma once
#include <cstddef>

namespace platform {

// Fills the buffer from the system's cryptographically secure random source; 0 on failure.
int FillSecureRandom(void* buffer, size_t length);

}  // namespace platform
