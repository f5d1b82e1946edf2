#include "cli/progress_line.h"

#include <cstdio>

#include "cli/messages.h"
#include "platform/path.h"

namespace {

std::u16string Ascii(const char* text) { return platform::Utf8ToUtf16(text); }

// Wide ranges of East Asian text (CJK, Hangul, kana, full-width forms); everything else is one
// column, which is enough for a progress line and the names in it.
bool IsWide(char16_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

size_t Columns(char16_t c) {
  if (IsLowSurrogate(c)) return 0;  // the pair counts once, at its high half
  return IsWide(c) ? 2 : 1;
}

}  // namespace

uint64_t BytesPerSecond(uint64_t bytes, uint32_t elapsedMs) {
  if (elapsedMs == 0) return 0;
  // Divide first when the product could overflow; the rate of such sizes loses nothing visible.
  if (bytes > UINT64_MAX / 1000) return bytes / elapsedMs * 1000;
  return bytes * 1000 / elapsedMs;
}

std::u16string FormatRate(uint64_t bytesPerSecond) {
  static const char* const kUnits[] = {"KiB/s", "MiB/s", "GiB/s", "TiB/s"};
  char text[32];
  if (bytesPerSecond < 1024) {
    std::snprintf(text, sizeof text, "%u B/s", static_cast<unsigned>(bytesPerSecond));
    return Ascii(text);
  }
  double value = static_cast<double>(bytesPerSecond) / 1024;
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
    value /= 1024;
    ++unit;
  }
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return Ascii(text);
}

std::u16string FormatProgressLine(const ProgressDisplay& display, uint64_t bytesPerSecond, const std::u16string& title) {
  char file[16], total[16];
  std::snprintf(file, sizeof file, "%3d%%", display.filePercent);
  std::snprintf(total, sizeof total, "%3d%%", display.totalPercent);
  return Ascii(file) + u"  " + Text(Message::kProgressTotal) + u" " + Ascii(total) + u"  " +
         Text(Message::kProgressElapsed) + u" " + display.elapsedText + u"  " + Text(Message::kProgressLeft) + u" " +
         display.remainingText + u"  " + FormatRate(bytesPerSecond) + u"  " + title;
}

size_t DisplayColumns(const std::u16string& text) {
  size_t columns = 0;
  for (char16_t c : text) columns += Columns(c);
  return columns;
}

std::u16string FitColumns(const std::u16string& text, size_t columns) {
  size_t used = 0, end = 0;
  while (end < text.size()) {
    size_t width = Columns(text[end]);
    size_t units = (end + 1 < text.size() && IsLowSurrogate(text[end + 1])) ? 2 : 1;
    if (used + width > columns) break;
    used += width;
    end += units;
  }
  return text.substr(0, end);
}
