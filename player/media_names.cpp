/*
 * Derives display names, handler names and content types from the names and URLs a container comes
 * with. StoredMediaUrl cuts a stored name to its last part, and StoredMediaContentType looks up
 * that part's extension in a fixed table. ContainerFileName cuts a URL in a similar way and
 * decodes percent escapes only for file: URLs. The functions share no changing state, so they can
 * be called in any order.
 */
#include "player/media_names.h"

#include "platform/path.h"

namespace {

struct ExtensionType {
  // Includes the dot and must be in lower case, since EqualIgnoringCase lowers only the other
  // side.
  const char16_t* extension;
  const char16_t* contentType;
};

// The types the system's own handlers are registered under, for the formats a video or music
// collection holds.
constexpr ExtensionType kTypes[] = {
    {u".3g2", u"video/3gpp2"},        {u".3gp", u"video/3gpp"},     {u".aac", u"audio/aac"},
    {u".ac3", u"audio/ac3"},          {u".adts", u"audio/aac"},     {u".amr", u"audio/amr"},
    {u".asf", u"video/x-ms-asf"},     {u".avi", u"video/avi"},      {u".flac", u"audio/flac"},
    {u".flv", u"video/x-flv"},        {u".m2ts", u"video/vnd.dlna.mpeg-tts"},
    {u".m4a", u"audio/mp4"},          {u".m4v", u"video/x-m4v"},    {u".mkv", u"video/x-matroska"},
    {u".mov", u"video/quicktime"},    {u".mp3", u"audio/mpeg"},     {u".mp4", u"video/mp4"},
    {u".mpeg", u"video/mpeg"},        {u".mpg", u"video/mpeg"},     {u".mts", u"video/vnd.dlna.mpeg-tts"},
    {u".ogg", u"audio/ogg"},          {u".ts", u"video/vnd.dlna.mpeg-tts"},
    {u".wav", u"audio/wav"},          {u".webm", u"video/webm"},    {u".wma", u"audio/x-ms-wma"},
    {u".wmv", u"video/x-ms-wmv"},
};

// Lowers A to Z alone and leaves other characters as they are, so the result does not depend on
// the user's locale.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The ascii argument must be in lower case: only text is lowered before the comparison.
bool StartsWithIgnoringCase(const std::u16string& text, const char16_t* ascii) {
  size_t i = 0;
  for (; ascii[i] != 0; ++i)
    if (i >= text.size() || AsciiLower(text[i]) != ascii[i]) return false;
  return true;
}

// Gives 0 to 15, or -1 for a character that is no hex digit; DecodeEscapes relies on the negative
// value to spot a malformed escape.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  c = AsciiLower(c);
  return c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
}

// The escapes stand for bytes of the name's UTF-8 form; a byte that does not make UTF-8 shows as
// the replacement character.
std::u16string DecodeEscapes(const std::u16string& text) {
  std::string escaped = platform::Utf16ToUtf8(text);
  // Bytes are gathered first and converted together, because one character may span several
  // escapes: %C3%A9 is two bytes but one letter.
  std::string bytes;
  for (size_t i = 0; i < escaped.size(); ++i) {
    // An escape needs two characters after the percent sign, so one cut off by the end of the text
    // is kept as written. For %2F, high is 2 and low is 15, giving byte 47.
    int high = escaped[i] == '%' && i + 2 < escaped.size() ? HexDigit(escaped[i + 1]) : -1;
    int low = high >= 0 ? HexDigit(escaped[i + 2]) : -1;
    if (low < 0) {
      // Only the current byte is copied and the scan resumes right after it, so %%41 becomes %A.
      bytes += escaped[i];
      continue;
    }
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return platform::Utf8ToUtf16(bytes);
}

bool EqualIgnoringCase(const std::u16string& text, const char16_t* ascii) {
  size_t i = 0;
  for (; i < text.size() && ascii[i] != 0; ++i)
    if (AsciiLower(text[i]) != ascii[i]) return false;
  // Both must end together, or .mp would match .mp4.
  return i == text.size() && ascii[i] == 0;
}

}  // namespace

std::u16string StoredMediaUrl(const std::u16string& storedName) {
  // The colon also cuts, so C:a.mp4 gives a.mp4 just as D:\clips\a.mp4 does. A name that ends in a
  // separator gives an empty string.
  size_t cut = storedName.find_last_of(u"\\/:");
  return cut == std::u16string::npos ? storedName : storedName.substr(cut + 1);
}

std::u16string StoredMediaContentType(const std::u16string& storedName) {
  std::u16string name = StoredMediaUrl(storedName);
  // Searched in the reduced name, so a dot in a folder name is not taken for an extension. The
  // last dot counts: a.b.MP4 is looked up as .MP4.
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return std::u16string();
  std::u16string extension = name.substr(dot);
  for (const ExtensionType& type : kTypes)
    if (EqualIgnoringCase(extension, type.extension)) return type.contentType;
  return std::u16string();
}

std::u16string ContainerFileName(const std::u16string& url) {
  size_t cut = url.find_last_of(u"\\/");
  std::u16string name = cut == std::u16string::npos ? url : url.substr(cut + 1);
  // The scheme is tested on the whole URL, since the cut has removed it from name. Decoding comes
  // after the cut, so an escaped slash does not split the name, and a plain path keeps a literal
  // %20.
  return StartsWithIgnoringCase(url, u"file:") ? DecodeEscapes(name) : name;
}
