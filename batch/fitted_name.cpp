/*
 * Shortens names by their UTF-8 size while cutting them in UTF-16 units. FittedStoredName makes a
 * stored name safe first and fits it afterwards, so it has to test the result again;
 * PartialOutputPath fits only the last part of a path and leaves its folder alone.
 */
#include "batch/fitted_name.h"

#include "batch/output_names.h"
#include "platform/path.h"

namespace {

size_t Utf8Length(const std::u16string& text) { return platform::Utf16ToUtf8(text).size(); }

bool IsLeadSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// A name cut to nothing, "." or ".." names no file.
bool NamesNoFile(const std::u16string& name) { return name.empty() || name == u"." || name == u".."; }

}  // namespace

std::u16string FitName(const std::u16string& name, size_t room) {
  if (Utf8Length(name) + room <= kMaxNameBytes) return name;
  size_t dot = name.rfind(u'.');
  std::u16string stem = dot == std::u16string::npos ? name : name.substr(0, dot);
  std::u16string extension = dot == std::u16string::npos ? std::u16string() : name.substr(dot);
  // The 1 keeps a byte for the stem: with room 8, an extension over 246 bytes is dropped.
  if (Utf8Length(extension) + room + 1 > kMaxNameBytes) extension.clear();
  // Measured anew after each cut, since a character takes one to four bytes. With room 8, 100
  // Chinese characters of three bytes plus ".avi" (304 bytes) shrink to 81 characters: 243 + 4 + 8
  // = 255.
  while (!stem.empty() && Utf8Length(stem + extension) + room > kMaxNameBytes) {
    stem.pop_back();
    // The unit just removed was the second half of a pair; a lone first half would not be valid
    // text.
    if (!stem.empty() && IsLeadSurrogate(stem.back())) stem.pop_back();
  }
  return stem + extension;
}

std::u16string FittedStoredName(const std::u16string& storedName, const std::u16string& containerFileName) {
  std::u16string name = FitName(SafeOutputName(storedName, containerFileName));
  if (NamesNoFile(name)) name = FitName(SafeOutputName(u"", containerFileName));
  return NamesNoFile(name) ? u"output" : name;
}

std::u16string PartialOutputPath(const std::u16string& output, uint64_t n) {
  static const std::u16string kMark = u".partial";
  size_t cut = output.rfind(platform::kPathSeparator);
  size_t nameStart = cut == std::u16string::npos ? 0 : cut + 1;
  // Leaves 8 + 8 bytes free: the name gets at most 239, the mark brings it to 247, and "(n)" with
  // five digits to 255.
  std::u16string name = FitName(output.substr(nameStart), kNumberRoom + kMark.size()) + kMark;
  return output.substr(0, nameStart) + (n == 0 ? name : NumberedName(name, n));
}
