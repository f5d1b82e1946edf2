// ANSI code pages on POSIX through iconv, converting one character at a time so that a
// character the code page lacks becomes '?', as the system's default character does on Windows.
#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/errors.h"

namespace platform {

namespace {

std::atomic<uint32_t> g_codePageOverride{0};

uint32_t CodePageOfLocale(const char* locale) {
  static const struct { const char* prefix; uint32_t codePage; } kTable[] = {
      {"zh_CN", 936}, {"zh_SG", 936}, {"zh_TW", 950}, {"zh_HK", 950}, {"ja", 932},
      {"ko", 949},    {"ru", 1251},   {"uk", 1251},   {"bg", 1251},
  };
  for (const auto& entry : kTable) {
    if (strncmp(locale, entry.prefix, strlen(entry.prefix)) == 0) return entry.codePage;
  }
  return 1252;
}

std::string IconvName(uint32_t codePage);
bool CanConvert(uint32_t codePage);

// A ZELVOR_CODEPAGE that iconv cannot convert is passed over, as an unknown locale is.
uint32_t DefaultCodePage() {
  if (const char* named = getenv("ZELVOR_CODEPAGE")) {
    uint32_t codePage = static_cast<uint32_t>(strtoul(named, nullptr, 10));
    if (codePage != 0 && CanConvert(codePage)) return codePage;
  }
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = getenv(variable);
    if (value && *value) return CodePageOfLocale(value);
  }
  return 1252;
}

std::string IconvName(uint32_t codePage) {
  if (codePage == 65001) return "UTF-8";
  if (codePage == 20127) return "ASCII";
  return "CP" + std::to_string(codePage);
}

// Owns one iconv descriptor.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() { if (ok()) iconv_close(m_cd); }
  bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  // Converts all of in; false when it contains a sequence the target cannot take.
  bool Convert(const char* in, size_t inLength, std::string* out) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[64];
    char* source = const_cast<char*>(in);
    while (inLength > 0) {
      char* target = buffer;
      size_t room = sizeof buffer;
      size_t result = iconv(m_cd, &source, &inLength, &target, &room);
      out->append(buffer, target - buffer);
      if (result == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t m_cd;
};

// Writes result into out (or only counts it) with the system's buffer rules.
int Deliver(const void* result, int units, size_t unitSize, void* out, int outSize) {
  if (!out) return units;
  if (units > outSize) {
    SetLastErrorCode(kErrorInsufficientBuffer);
    return 0;
  }
  memcpy(out, result, units * unitSize);
  return units;
}

bool CanConvert(uint32_t codePage) { return Converter(IconvName(codePage).c_str(), "UTF-16LE").ok(); }

// text in codePage, each character the code page lacks as '?'; false when iconv cannot convert
// to codePage at all. *lossy tells whether any character was replaced.
bool ToCodePage(const char16_t* text, int length, uint32_t codePage, std::string* result, bool* lossy) {
  Converter converter(IconvName(codePage).c_str(), "UTF-16LE");
  if (!converter.ok() || length < 0) return false;
  *lossy = false;
  for (int i = 0; i < length; ++i) {
    bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    int units = pair ? 2 : 1;
    if (!converter.Convert(reinterpret_cast<const char*>(text + i), units * 2, result)) {
      *result += '?';
      *lossy = true;
    }
    i += units - 1;
  }
  return true;
}

// The same back to UTF-16: a byte that starts no character of codePage becomes '?'.
bool FromCodePage(const char* text, int length, uint32_t codePage, std::u16string* wide) {
  Converter converter("UTF-16LE", IconvName(codePage).c_str());
  if (!converter.ok() || length < 0) return false;
  std::string result;
  int i = 0;
  while (i < length) {  // the shortest run of bytes that makes a character, up to four
    int taken = 1;
    while (taken <= 4 && i + taken <= length && !converter.Convert(text + i, taken, &result)) ++taken;
    if (taken > 4 || i + taken > length) {
      result.append("?\0", 2);
      taken = 1;
    }
    i += taken;
  }
  wide->assign(result.size() / 2, u'\0');
  if (!wide->empty()) memcpy(&(*wide)[0], result.data(), wide->size() * 2);
  return true;
}


}  // namespace

uint32_t AnsiCodePage() {
  uint32_t chosen = g_codePageOverride.load();
  static const uint32_t kDefault = DefaultCodePage();  // the environment is read once
  return chosen ? chosen : kDefault;
}

int SetAnsiCodePage(uint32_t codePage) {
  if (codePage != 0 && !CanConvert(codePage)) {
    SetLastErrorCode(kErrorInvalidParameter);
    return 0;
  }
  g_codePageOverride = codePage;
  return 1;
}

int WideToCodePage(const char16_t* text, int length, char* out, int outSize) {
  std::string result;
  bool lossy = false;
  if (!ToCodePage(text, length, AnsiCodePage(), &result, &lossy)) {
    SetLastErrorCode(kErrorInvalidParameter);
    return 0;
  }
  return Deliver(result.data(), static_cast<int>(result.size()), 1, out, outSize);
}

int CodePageToWide(const char* text, int length, char16_t* out, int outUnits) {
  std::u16string wide;
  if (!FromCodePage(text, length, AnsiCodePage(), &wide)) {
    SetLastErrorCode(kErrorInvalidParameter);
    return 0;
  }
  return Deliver(wide.data(), static_cast<int>(wide.size()), 2, out, outUnits);
}

// iconv never maps to a look-alike, so a lacking character always shows as replaced; the way back
// is compared all the same, as on Windows.
bool CodePageHolds(const char16_t* text, int length, uint32_t codePage) {
  std::string ansi;
  std::u16string back;
  bool lossy = false;
  if (!ToCodePage(text, length, codePage, &ansi, &lossy) || lossy) return false;
  if (!FromCodePage(ansi.data(), static_cast<int>(ansi.size()), codePage, &back)) return false;
  return back == std::u16string(text, length);
}

}  // namespace platform
