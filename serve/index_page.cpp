/*
 * Builds the page as one string, appending a section per served file to a fixed head, so a site
 * without files still gives a complete page with an empty body.
 */
#include "serve/index_page.h"

#include <cstdio>

#include "serve/url_text.h"

std::string SizeText(uint64_t size) {
  if (size < 1024) return std::to_string(size) + " bytes";
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double value = static_cast<double>(size) / 1024;
  size_t unit = 0;
  // 1536 bytes start as 1.5 and stay at KiB. The largest uint64_t comes to 16.0 EiB, so the last
  // unit is enough.
  while (value >= 1024 && unit + 1 < sizeof(kUnits) / sizeof(kUnits[0])) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string IndexPage(const ServedSite& site) {
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<meta name=\"referrer\" content=\"no-referrer\"><title>zlv</title>"
      "<style>body{font-family:sans-serif;margin:1em}video{max-width:100%;display:block}</style>"
      "</head><body>\n";
  for (const auto& file : site.files) {
    // The name is encoded for two places: percent-encoding leaves no quote or angle bracket to end
    // href or src, while the visible heading needs HtmlEscape.
    std::string link = "/" + site.token + "/" + PercentEncode(file.name), name = HtmlEscape(file.name);
    page += "<section><h2><a href=\"" + link + "\">" + name + "</a></h2><p>" + SizeText(file.size) +
            "</p>\n<video controls preload=\"metadata\" src=\"" + link + "\"></video></section>\n";
  }
  page += "</body></html>\n";
  return page;
}
