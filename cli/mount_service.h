#pragma once
// Serving a mount table as a read-only file system: FUSE 3 on Linux (cli/posix/mount_fuse.cpp),
// nothing in a build without it (cli/mount_unavailable.cpp).
#include <string>

#include "cli/console.h"
#include "cli/mount_table.h"

bool MountAvailable();
// Mounts table on the folder mountPoint and serves it until it is unmounted or, in the
// foreground, Ctrl+C is pressed; with background the program detaches once the files are
// there. Returns the exit status: 0 after a clean unmount, 1 when mounting failed.
// Each file's path goes to standard output once it is mounted, unless quiet.
int ServeMount(const CMountTable& table, const std::u16string& mountPoint, bool background, bool quiet,
               CConsole& console);
