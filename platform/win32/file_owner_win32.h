#pragma once
// What the Windows file helpers ask of an open handle about its file's kind and owner.
#include <windows.h>

namespace platform {

// A disk file, not a folder or a reparse point, with a single link.
bool IsSingleRegularFile(HANDLE file);
// Owned by the user this process runs as (the token's user SID).
bool IsOwnedByThisUser(HANDLE file);

}  // namespace platform
