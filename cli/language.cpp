/*
 * Picks the language from locale values: with LC_ALL empty, LC_MESSAGES null and LANG
 * "zh_CN.UTF-8" it is Chinese.
 */
#include "cli/language.h"

#include <cstring>
#include <initializer_list>

Language LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value && *value) return std::strncmp(value, "zh", 2) == 0 ? Language::kChinese : Language::kEnglish;
  }
  return Language::kEnglish;
}
