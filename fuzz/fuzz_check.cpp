/*
 * Checks a promise in every build type, unlike assert, and ends the process when it breaks.
 */
#include "fuzz/fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Require(bool condition, const char* promise) {
  if (condition) return;
  fprintf(stderr, "==zelvor-fuzz== broken: %s\n", promise);
  abort();
}

}  // namespace fuzz
