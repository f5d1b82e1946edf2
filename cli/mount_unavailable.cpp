// A build without FUSE 3 (Windows, or Linux without libfuse3): zlv mount says so and does nothing.
#include "cli/mount_service.h"

bool MountAvailable() { return false; }

int ServeMount(const CMountTable&, const std::u16string&, bool, bool, CConsole&) { return 2; }
