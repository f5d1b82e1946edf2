/*
 * Derives output names in two ways: by numbering a name until nothing exists at its path, and by
 * reducing an untrusted stored name to one plain file name. SafeOutputName runs each candidate
 * through PlainName and then IsUsable, falling back from the stored name to the container's own
 * and then to a fixed one. NamesAnotherFile asks the file system for the long name at a path and
 * compares it with the name that was asked for.
 */
#include "batch/output_names.h"

#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "platform/path.h"

std::u16string NumberedName(const std::u16string& name, uint64_t n) {
  // Only the last dot counts: "a.tar.gz" with 2 gives "a.tar(2).gz", and ".cfg" with 1 gives
  // "(1).cfg".
  size_t dot = name.rfind(u'.');
  std::u16string stem = dot == std::u16string::npos ? name : name.substr(0, dot);
  std::u16string extension = dot == std::u16string::npos ? std::u16string() : name.substr(dot);
  std::string number = std::to_string(n);
  return stem + u"(" + std::u16string(number.begin(), number.end()) + u")" + extension;
}

std::u16string MakeUniqueName(const std::u16string& path) {
  size_t cut = path.rfind(platform::kPathSeparator);
  if (cut == std::u16string::npos) return std::u16string();
  std::u16string folder = path.substr(0, cut + 1);  // keeps the separator
  std::u16string name = path.substr(cut + 1);
  // Starts at 1 and does not test the path itself, so the result is numbered even when the plain
  // name is free.
  for (uint64_t n = 1;; ++n) {
    std::u16string candidate = folder + NumberedName(name, n);
    if (!platform::PathExists(candidate)) return candidate;
  }
}

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Windows opens a device for these names, whatever the extension and letter case.
bool IsDeviceName(const std::u16string& name) {
  // Cut at the first dot, not the last: "nul.tar.gz" must give "nul". Blanks before the dot go
  // too, so "CON .txt" is caught.
  std::u16string base = name.substr(0, name.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.pop_back();
  for (auto& c : base) c = AsciiUpper(c);
  if (base == u"CON" || base == u"PRN" || base == u"AUX" || base == u"NUL") return true;
  if (base == u"CONIN$" || base == u"CONOUT$") return true;
  // What remains are the ports, three letters and one digit: "COM1" matches, "COM10" and "COM0" do
  // not.
  if (base.size() != 4) return false;
  std::u16string prefix = base.substr(0, 3);
  char16_t digit = base[3];
  // The superscript digits count as digits here too.
  bool isDigit = (digit >= u'1' && digit <= u'9') || digit == u'\u00b9' || digit == u'\u00b2' || digit == u'\u00b3';
  return isDigit && (prefix == u"COM" || prefix == u"LPT");
}

// One name made plain: no folders, drive, control characters or characters Windows forbids.
std::u16string PlainName(const std::u16string& text) {
  // Both separators count on every platform, so "..\..\a.avi" and "../../a.avi" both give "a.avi".
  size_t cut = text.find_last_of(u"\\/");
  std::u16string name = cut == std::u16string::npos ? text : text.substr(cut + 1);
  // Has to come before the replacement below, which would turn "C:a.avi" into "C_a.avi".
  if (name.size() >= 2 && name[1] == u':' && IsAsciiLetter(name[0])) name.erase(0, 2);  // a drive
  std::u16string out;
  for (char16_t c : name) {
    if (c < 0x20 || c == 0x7F) continue;
    // Forbidden characters are replaced, not dropped, so "a?b.avi" becomes "a_b.avi". Trailing
    // dots and blanks are cut last, after control characters behind them are gone; this turns ".."
    // into an empty name, which IsUsable refuses.
    out += std::u16string(u"<>:\"|?*").find(c) == std::u16string::npos ? c : u'_';
  }
  while (!out.empty() && (out.back() == u'.' || out.back() == u' ')) out.pop_back();
  return out;
}

bool IsUsable(const std::u16string& name) { return !name.empty() && !IsDeviceName(name); }

bool EndsWithZlv(const std::u16string& name) {
  // Without this, size() - 4 would wrap around for a shorter name and substr would throw.
  if (name.size() < 4) return false;
  std::u16string tail = name.substr(name.size() - 4);
  for (auto& c : tail) c = AsciiUpper(c);
  return tail == u".ZLV";
}

}  // namespace

std::u16string SafeOutputName(const std::u16string& storedName, const std::u16string& containerFileName) {
  std::u16string name = PlainName(storedName);
  if (IsUsable(name)) return name;
  std::u16string own = containerFileName;
  // Cut before PlainName, so that what the ending hid is checked too: "nul.zlv" leaves "nul", a
  // device, and the result is "output".
  if (EndsWithZlv(own)) own.resize(own.size() - 4);
  name = PlainName(own);
  return IsUsable(name) ? name : u"output";
}

bool IsAliasOfAnotherName(const std::u16string& asked, const std::u16string& longName) {
  // A different length settles it: "PROGRA~1" has 8 units, "Program Files" 13. At equal length the
  // loop decides, and "A.AVI" matches "a.avi".
  if (asked.size() != longName.size()) return true;
  for (size_t i = 0; i < asked.size(); ++i) {
    if (AsciiUpper(asked[i]) != AsciiUpper(longName[i])) return true;
  }
  return false;
}

bool NamesAnotherFile(const std::u16string& path) {
  std::u16string longName;
  return platform::ExistingLongName(path, &longName) && IsAliasOfAnotherName(platform::FileNamePart(path), longName);
}
