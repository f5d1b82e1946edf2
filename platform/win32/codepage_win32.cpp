#include <windows.h>

#include <atomic>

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

}  // namespace platform
