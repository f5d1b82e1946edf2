/*
 * Passes the locale variables in POSIX's order of precedence, null where unset.
 */
#include <cstdlib>

#include "cli/language.h"

Language SystemLanguage() {
  return LanguageOfLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}
