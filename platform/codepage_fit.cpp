// Whether a text survives the ANSI code page, and which code page would keep it.
#include "platform/codepage.h"

namespace platform {

bool CodePageHolds(const std::u16string& text, uint32_t codePage) {
  return CodePageHolds(text.data(), static_cast<int>(text.size()), codePage);
}

// The ANSI code pages of the systems people run, the Chinese ones first, as this program's users
// most often need them.
uint32_t CodePageThatHolds(const std::u16string& text) {
  static const uint32_t kCommon[] = {936, 950, 932, 949, 1251, 1252, 1250, 1253, 1254,
                                     1255, 1256, 1257, 1258, 874};
  for (uint32_t codePage : kCommon) {
    if (CodePageHolds(text, codePage)) return codePage;
  }
  return 0;
}

std::u16string ThroughAnsiCodePage(const std::u16string& text) {
  const int length = static_cast<int>(text.size());
  int bytes = length == 0 ? 0 : WideToCodePage(text.data(), length, nullptr, 0);
  if (bytes <= 0) return std::u16string();
  std::string ansi(bytes, '\0');
  WideToCodePage(text.data(), length, &ansi[0], bytes);
  int units = CodePageToWide(ansi.data(), bytes, nullptr, 0);
  if (units <= 0) return std::u16string();
  std::u16string back(units, u'\0');
  CodePageToWide(ansi.data(), bytes, &back[0], units);
  return back;
}

}  // namespace platform
