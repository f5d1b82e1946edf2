/*
 * Derives header values from a file's name, times and key bytes by plain arithmetic and table
 * lookup. Nothing here asks the system for a locale or time zone, so equal input gives equal text
 * on every machine. HttpDate splits seconds into days and a rest, and CivilFromDays turns the days
 * into a calendar date.
 */
#include "serve/served_file_facts.h"

#include <cstdio>

namespace {

// Only the part after the last dot counts: "a.b.MP4" gives "mp4". Lowering is ASCII only, so the
// extensions in kTypes must be written in lower case to match.
std::string LowerExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  std::string extension = name.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
void CivilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day) {
  // Moves day 0 to 0000-03-01. With years starting in March, a leap day is the last day of its
  // year and shifts no month.
  days += 719468;
  // An era is 400 years, 146097 days, after which the calendar repeats. The subtraction rounds
  // negative days down, so dayOfEra stays from 0 to 146096.
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  // Takes out the leap days before dividing by 365. Day 9075 (6 November 1994) has dayOfEra
  // 144155, which gives year 394 of era 4, and dayOfYear 250.
  unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months counted from March as 0; five of them in a row from March have 153 days. Day 250 gives
  // 8, hence November, and day 6. January and February (10 and 11) belong to the next civil year.
  unsigned shifted = (5 * dayOfYear + 2) / 153;
  *day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  *month = shifted < 10 ? shifted + 3 : shifted - 9;
  *year = static_cast<int64_t>(yearOfEra) + era * 400 + (*month <= 2 ? 1 : 0);
}

}  // namespace

std::string ContentTypeFor(const std::string& name) {
  static const struct { const char* extension; const char* type; } kTypes[] = {
      {"mp4", "video/mp4"},        {"m4v", "video/mp4"},          {"webm", "video/webm"},
      {"mkv", "video/x-matroska"}, {"avi", "video/x-msvideo"},    {"mov", "video/quicktime"},
      {"wmv", "video/x-ms-wmv"},   {"asf", "video/x-ms-asf"},     {"flv", "video/x-flv"},
      {"ts", "video/mp2t"},        {"m2ts", "video/mp2t"},        {"mpg", "video/mpeg"},
      {"mpeg", "video/mpeg"},      {"3gp", "video/3gpp"},         {"ogv", "video/ogg"},
      {"rmvb", "application/vnd.rn-realmedia-vbr"},               {"rm", "application/vnd.rn-realmedia"},
      {"mp3", "audio/mpeg"},       {"m4a", "audio/mp4"},          {"aac", "audio/aac"},
      {"flac", "audio/flac"},      {"wav", "audio/wav"},          {"ogg", "audio/ogg"},
      {"opus", "audio/ogg"},       {"wma", "audio/x-ms-wma"},     {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},      {"png", "image/png"},          {"gif", "image/gif"},
      {"webp", "image/webp"},      {"srt", "application/x-subrip"}, {"vtt", "text/vtt"},
  };
  std::string extension = LowerExtension(name);
  for (const auto& entry : kTypes)
    if (extension == entry.extension) return entry.type;
  return "application/octet-stream";
}

std::string HttpDate(int64_t seconds) {
  // Starts with Thursday because 1970-01-01 was one.
  static const char* const kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Rounds down for times before 1970 too: -1 gives day -1 and a rest of 86399, which is 23:59:59
  // on Wednesday, 31 December 1969.
  int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  int64_t rest = seconds - days * 86400, year = 0;
  unsigned month = 1, day = 1;
  CivilFromDays(days, &year, &month, &day);
  char text[64];
  std::snprintf(text, sizeof(text), "%s, %02u %s %04lld %02d:%02d:%02d GMT", kDays[((days % 7) + 7) % 7], day,
                kMonths[month - 1], static_cast<long long>(year), static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return text;
}

std::string EntityTag(uint64_t containerSize, int64_t modified, const uint8_t* encryptedKey, size_t keyBytes) {
  char text[64];
  std::snprintf(text, sizeof(text), "\"%llx-%llx-", static_cast<unsigned long long>(containerSize),
                static_cast<unsigned long long>(modified));
  std::string tag = text;
  // Up to eight key bytes go in, fewer when the key is shorter. Size 4096, time 16 and key bytes
  // 01 ab give "1000-10-01ab" in quotes.
  for (size_t i = 0; i < keyBytes && i < 8; ++i) {
    std::snprintf(text, sizeof(text), "%02x", encryptedKey[i]);
    tag += text;
  }
  return tag + "\"";
}
