#pragma once
// Windows sharing modes among our own processes, through open-file-description locks on
// marker bytes far beyond any real data. Every open holds a shared lock on a marker for each
// access it has and each access it denies others; an open is refused when another holds a
// marker that conflicts with it. Markers are taken before the check, so of two conflicting
// opens racing each other at least one fails.
#include <cstdint>

namespace platform {

// lockFd must be open for reading. Returns 1, or 0 with kErrorSharingViolation.
int AcquireShareLocks(int lockFd, uint32_t access, uint32_t share);
// True when some other open of the file holds it (used to refuse deleting an open file).
bool IsHeldOpen(int lockFd);

}  // namespace platform
