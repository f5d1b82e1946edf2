#include <windows.h>

#include <atomic>
#include <string>

#include "platform/codepage.h"
#include "platform/errors.h"

namespace platform {

namespace {
std::atomic<uint32_t> g_codePageOverride{0};
UINT Chosen() { return g_codePageOverride.load() ? g_codePageOverride.load() : CP_ACP; }
}  // namespace

uint32_t AnsiCodePage() { return g_codePageOverride.load() ? g_codePageOverride.load() : GetACP(); }

int SetAnsiCodePage(uint32_t codePage) {
  CPINFO info;
  if (codePage != 0 && !GetCPInfo(codePage, &info)) {
    SetLastErrorCode(kErrorInvalidParameter);
    return 0;
  }
  g_codePageOverride = codePage;
  return 1;
}

int WideToCodePage(const char16_t* text, int length, char* out, int outSize) {
  if (length == 0) return 0;
  return WideCharToMultiByte(Chosen(), 0, reinterpret_cast<const wchar_t*>(text), length, out, out ? outSize : 0,
                             nullptr, nullptr);
}

int CodePageToWide(const char* text, int length, char16_t* out, int outUnits) {
  if (length == 0) return 0;
  return MultiByteToWideChar(Chosen(), 0, text, length, reinterpret_cast<wchar_t*>(out), out ? outUnits : 0);
}

// WC_NO_BEST_FIT_CHARS keeps look-alikes out and lpUsedDefaultChar tells of a lacking character;
// UTF-8 and the code pages that take no flags accept neither, and are judged by the way back alone.
bool CodePageHolds(const char16_t* text, int length, uint32_t codePage) {
  CPINFO info;
  if (length == 0) return GetCPInfo(codePage, &info) != 0;
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text);
  BOOL usedDefault = FALSE;
  bool utf = codePage == CP_UTF8 || codePage == CP_UTF7;
  DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : utf ? 0 : WC_NO_BEST_FIT_CHARS;
  int bytes = WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, utf ? nullptr : &usedDefault);
  if (bytes <= 0 && !utf && GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;
    bytes = WideCharToMultiByte(codePage, 0, wide, length, nullptr, 0, nullptr, nullptr);
  }
  if (bytes <= 0 || usedDefault) return false;
  std::string ansi(bytes, '\0');
  WideCharToMultiByte(codePage, flags, wide, length, &ansi[0], bytes, nullptr, nullptr);
  int units = MultiByteToWideChar(codePage, 0, ansi.data(), bytes, nullptr, 0);
  if (units <= 0) return false;
  std::wstring back(units, L'\0');
  MultiByteToWideChar(codePage, 0, ansi.data(), bytes, &back[0], units);
  return back == std::wstring(wide, length);
}

}  // namespace platform
