#pragma once
// Names in URLs and in the index page: percent-encoding and its reverse, and HTML escaping.
#include <string>

// Every byte but the unreserved characters (letters, digits, "-", ".", "_", "~") as %XX.
std::string PercentEncode(const std::string& text);
// %XX back to bytes; false for a broken escape or an encoded NUL.
bool PercentDecode(const std::string& text, std::string* decoded);
// &, <, >, " and ' as character references.
std::string HtmlEscape(const std::string& text);
