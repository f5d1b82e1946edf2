#pragma once
// A broken promise of the code under test is a finding: print what broke and abort, which
// libFuzzer records as a crash with the input that caused it.

namespace fuzz {

void Require(bool condition, const char* promise);

}  // namespace fuzz
