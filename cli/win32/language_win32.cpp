/*
 * Picks Chinese for any Chinese variant of the Windows display language, otherwise English.
 */
#include <windows.h>

#include "cli/language.h"

Language SystemLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::kChinese : Language::kEnglish;
}
