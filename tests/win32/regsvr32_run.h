// Runs the system's regsvr32.exe on a test's DLL, as the install verbs and installers do.
#pragma once

#include <string>

namespace gui_test {

// regsvr32.exe with these parameters (e.g. u"/s \"Z:\\...\\x.dll\""), waited for up to a
// minute: its exit code, or -1 when it could not be started.
int RunRegsvr32(const std::u16string& parameters);

}  // namespace gui_test
