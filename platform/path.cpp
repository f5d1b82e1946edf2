/*
 * Cuts and joins paths as plain text, without asking the file system, and converts between UTF-16
 * and UTF-8. Malformed text never makes a conversion fail: U+FFFD takes the place of what cannot
 * be decoded, so such text does not survive a round trip.
 */
#include "platform/path.h"

namespace platform {

std::u16string FileNamePart(const std::u16string& path) {
  size_t cut = path.rfind(kPathSeparator);
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

std::u16string FolderPart(const std::u16string& path) {
  size_t cut = path.rfind(kPathSeparator);
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
  if (folder.empty()) return name;
  if (folder.back() == kPathSeparator) return folder + name;
  return folder + kPathSeparator + name;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size() * 3);  // the most a unit takes: the text never moves, nor leaves a copy behind
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // The ++i consumes the low half too. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Decodes one UTF-8 sequence at text[i]; returns U+FFFD and advances one byte when malformed.
static uint32_t DecodeUtf8(const std::string& text, size_t* i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t lead = byte(*i);
  // The lead's top bits tell how many bytes follow: 0xC3 one, 0xE2 two, 0xF0 three. A stray
  // continuation byte such as 0x80 gives -1.
  int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
  if (extra == 0) { ++*i; return lead; }
  if (extra < 0 || *i + extra >= text.size()) { ++*i; return 0xFFFD; }
  uint32_t c = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    // Skipping only the lead lets the byte that broke the sequence be decoded afresh: E2 41 gives
    // U+FFFD, then 'A'.
    if ((byte(*i + k) & 0xC0) != 0x80) { ++*i; return 0xFFFD; }
    c = (c << 6) | (byte(*i + k) & 0x3F);
  }
  static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, such as C0 80, which decodes to 0 though two bytes must hold at least
  // 0x80, and also surrogates and values past Unicode's end.
  if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) { ++*i; return 0xFFFD; }
  *i += extra + 1;
  return c;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  // Enough for any input, as no sequence yields more units than it has bytes.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t c = DecodeUtf8(text, &i);
    if (c >= 0x10000) {
      // 0x1F600 leaves 0xF600: the top ten bits, 0x3D, give D83D and the low ten, 0x200, give
      // DE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

}  // namespace platform
