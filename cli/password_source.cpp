/*
 * Turns the raw bytes of a password source into UTF-16. PasswordFromBytes cuts out the first line
 * and checks its length and content before DecodeStrictUtf8 converts it, one sequence at a time.
 * Its refusals go through Refuse, which wipes whatever had already been decoded.
 */
#include "cli/password_source.h"

#include <cstdint>

#include "cli/messages.h"
#include "crypto/password_keys.h"

namespace {

// Decodes one sequence at bytes[*i]; returns false when it is not strict UTF-8.
bool DecodeOne(const uint8_t* bytes, size_t length, size_t* i, uint32_t* code) {
  uint8_t lead = bytes[*i];
  int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  // Refuses a stray continuation byte, an invalid lead byte and a sequence cut off by the end of
  // the input.
  if (extra < 0 || *i + extra >= length) return false;
  uint32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    uint8_t next = bytes[*i + k];
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  // Smallest value that needs each length: C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  static const uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *i += extra + 1;
  *code = value;
  return true;
}

bool Refuse(std::u16string* password, std::u16string* error, Message reason) {
  SecureWipe(&(*password)[0], password->size() * sizeof(char16_t));
  password->clear();
  *error = Text(reason);
  return false;
}

}  // namespace

bool DecodeStrictUtf8(const char* bytes, size_t length, std::u16string* text) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes);
  text->clear();
  // UTF-8 never has fewer bytes than UTF-16 has units, so the string does not grow and leave a
  // partial password behind in freed memory.
  text->reserve(length);
  for (size_t i = 0; i < length;) {
    uint32_t code = 0;
    if (!DecodeOne(data, length, &i, &code)) return false;
    if (code >= 0x10000) {
      code -= 0x10000;
      // U+1F600 leaves 0xF600, which becomes D83D DE00.
      text->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      text->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      text->push_back(static_cast<char16_t>(code));
    }
  }
  return true;
}

bool PasswordFromBytes(const std::string& bytes, std::u16string* password, std::u16string* error) {
  password->clear();
  if (bytes.empty()) return Refuse(password, error, Message::kPasswordFileEmpty);
  size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  size_t end = bytes.find('\n', start);
  if (end == std::string::npos) end = bytes.size();
  if (end > start && bytes[end - 1] == '\r') --end;
  if (end - start > kMaxPasswordLineBytes) return Refuse(password, error, Message::kPasswordFileTooLong);
  // With no NUL, find gives npos, which is never below end.
  if (bytes.find('\0', start) < end) return Refuse(password, error, Message::kPasswordFileNul);
  if (!DecodeStrictUtf8(bytes.data() + start, end - start, password))
    return Refuse(password, error, Message::kPasswordFileNotUtf8);
  return true;
}
