/*
 * Runs commands directly through std::system; a Unix path only changes its encoding, from UTF-8 to
 * UTF-16.
 */
#include <cstdlib>

#include "platform/path.h"
#include "tests/batch/small_disk.h"

namespace test_support {

bool RunUnixShell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::u16string ProgramPathOf(const std::string& unixPath) { return platform::Utf8ToUtf16(unixPath); }

}  // namespace test_support
