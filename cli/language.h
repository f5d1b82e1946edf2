#pragma once
// The language zlv speaks: Chinese for a Chinese locale or user interface, English otherwise.

enum class Language { kEnglish, kChinese };

// As programs on POSIX choose: the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty decides; a value that starts with "zh" is Chinese. Pass null for a variable not set.
Language LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The language of this system's user: the locale variables on POSIX, the user's interface
// language on Windows.
Language SystemLanguage();
