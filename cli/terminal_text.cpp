/*
 * Rewrites, one UTF-16 unit at a time, those that steer a terminal as six-character escapes.
 */
#include "cli/terminal_text.h"

namespace {

bool ActsOnTerminal(char16_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;   // C0, DEL, C1
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);  // LRE..RLO, LRI..PDI
}

}  // namespace

std::u16string EscapeForTerminal(const std::u16string& text) {
  static const char16_t kHex[] = u"0123456789abcdef";
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (!ActsOnTerminal(c)) {
      out += c;
      continue;
    }
    out += u"\\u";
    // Four hex digits, highest first and zero-padded: 0x1B gives 0, 0, 1, b.
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
  }
  return out;
}
