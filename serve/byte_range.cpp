/*
 * Turns a Range header into a byte span by trimming it, checking the unit, splitting at the first
 * dash and parsing each side as a number. Text that fails a syntax check falls back to the whole
 * file, while a well-formed range that selects no byte is unsatisfiable. The functions keep no
 * state between calls.
 */
#include "serve/byte_range.h"

#include <algorithm>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t"), end = text.find_last_not_of(" \t");
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// Decimal digits only; a number past 2^64 - 1 saturates, which every use below handles as "far
// past the end".
bool ParseNumber(const std::string& text, uint64_t* value) {
  if (text.empty()) return false;
  uint64_t result = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // The limit is tested before multiplying, so nothing wraps; once saturated, the result stays
    // at UINT64_MAX whatever digits follow.
    result = result > (UINT64_MAX - digit) / 10 ? UINT64_MAX : result * 10 + digit;
  }
  *value = result;
  return true;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The range unit is compared without regard to case.
bool StartsWithBytes(const std::string& text) {
  static const std::string kUnit = "bytes=";
  if (text.size() < kUnit.size()) return false;
  for (size_t i = 0; i < kUnit.size(); ++i)
    if (Lower(text[i]) != kUnit[i]) return false;
  return true;
}

ByteRange Part(uint64_t first, uint64_t length) { return {RangeKind::kPart, first, length}; }
ByteRange Whole() { return {}; }
ByteRange Unsatisfiable() { return {RangeKind::kUnsatisfiable, 0, 0}; }

ByteRange Suffix(const std::string& count, uint64_t size) {
  uint64_t n = 0;
  if (!ParseNumber(count, &n)) return Whole();
  if (n == 0 || size == 0) return Unsatisfiable();
  // Asking for more than the file holds yields all of it: n = 500 with size 200 gives first 0,
  // length 200.
  n = std::min(n, size);
  return Part(size - n, n);
}

}  // namespace

ByteRange ParseRange(const std::string& header, uint64_t size) {
  std::string value = Trimmed(header);
  if (!StartsWithBytes(value)) return Whole();
  std::string range = Trimmed(value.substr(6));
  if (range.find(',') != std::string::npos) return Whole();
  size_t dash = range.find('-');
  if (dash == std::string::npos) return Whole();
  std::string from = Trimmed(range.substr(0, dash)), to = Trimmed(range.substr(dash + 1));
  if (from.empty()) return Suffix(to, size);
  uint64_t first = 0, last = UINT64_MAX;
  if (!ParseNumber(from, &first)) return Whole();
  if (!to.empty() && (!ParseNumber(to, &last) || last < first)) return Whole();
  // Must precede the clamp: it also catches size 0, where size - 1 would wrap. With size 1000,
  // "bytes=900-2000" passes, last becomes 999 and the length 100.
  if (first >= size) return Unsatisfiable();
  last = std::min(last, size - 1);
  return Part(first, last - first + 1);
}
