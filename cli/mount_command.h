#pragma once
// zlv mount: containers shown as their plain files in a read-only folder, deciphered as they are
// read, with nothing written to disk.
#include <string>
#include <vector>

#include "cli/console.h"

// Returns the exit status: 0 after a clean unmount, 1 when nothing could be mounted or mounting
// failed, 2 when the mount point is no folder or this build cannot mount.
// The password is wiped as soon as every container has been tried: from then on only the
// readers' data keys are kept, and they are wiped at the unmount.
int RunMount(const std::vector<std::u16string>& containers, const std::u16string& mountPoint,
             std::u16string* password, bool background, bool quiet, CConsole& console);
