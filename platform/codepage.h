#pragma once
// Conversion between UTF-16 and the ANSI code page, as the system converts: with default
// flags, so a character the code page lacks becomes its default character ('?').
#include <cstdint>
#include <string>

namespace platform {

// The code page used for ANSI text. On Windows the system's ANSI code page unless one was
// set; on POSIX the one named by ZELVOR_CODEPAGE, else the one the locale implies.
uint32_t AnsiCodePage();
// Makes every later conversion use codePage; 0 returns to the default. Fails (0) with
// kErrorInvalidParameter for a code page this system cannot convert.
int SetAnsiCodePage(uint32_t codePage);

// Both return the units written, or with a null output the units needed; 0 on failure
// (kErrorInsufficientBuffer when the output is too small). Lengths exclude any terminator
// unless the caller counts it in.
int WideToCodePage(const char16_t* text, int length, char* out, int outSize);
int CodePageToWide(const char* text, int length, char16_t* out, int outUnits);

// True when codePage holds text exactly: it converts there and back unchanged, no character
// becoming the default character or a look-alike ("best fit": a full-width letter becoming its
// ASCII one). False as well for a code page this system cannot convert.
bool CodePageHolds(const char16_t* text, int length, uint32_t codePage);
bool CodePageHolds(const std::u16string& text, uint32_t codePage);

// The first of the common ANSI code pages (936, 950, 932, 949, 1251, 1252, ...) that holds text
// exactly; 0 when none does.
uint32_t CodePageThatHolds(const std::u16string& text);

// text as the ANSI code page gives it back: what a stored name becomes.
std::u16string ThroughAnsiCodePage(const std::u16string& text);

}  // namespace platform
