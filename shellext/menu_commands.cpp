/*
 * Supplies the menu's entries, verbs, command lines and help texts as plain values computed from
 * the arguments, with no state kept between calls. An entry's offset ties them together:
 * MenuEntries hands it out and VerbForOffset turns it back into a verb, so both must be given the
 * same selection flags and be changed together.
 */
#include "shellext/menu_commands.h"

#include "platform/codepage.h"

namespace {

// The shell's GCS_HELPTEXTA and GCS_UNICODE bits.
constexpr uint32_t kHelpTextBit = 1;
constexpr uint32_t kUnicodeBit = 4;

}  // namespace

const char16_t kMenuTitle[] = u"ZelVOR";

std::vector<CMenuEntry> MenuEntries(bool hasPlainFile, bool oneContainer) {
  if (hasPlainFile) return {{0, u"加密文件"}};
  if (oneContainer) return {{0, u"解密文件"}, {1, u"修改密码"}, {2, u"播放"}};
  return {{0, u"解密文件"}, {1, u"修改密码"}};
}

const char16_t* VerbForOffset(bool hasPlainFile, uintptr_t offset, bool oneContainer) {
  if (offset == 0) return hasPlainFile ? u"encrypt" : u"decrypt";
  if (offset == 1) return u"modify";
  if (offset == 2 && !hasPlainFile && oneContainer) return u"play";
  return nullptr;
}

std::u16string FileCommandLine(const std::u16string& verb, const std::u16string& folder, const std::u16string& fileName) {
  return verb + u" -path \"" + folder + u"\" -file \"" + fileName + u"\"";
}

std::u16string ClipboardCommandLine(const std::u16string& verb, const std::u16string& folder) {
  return verb + u" -path \"" + folder + u"\" -clip";
}

bool IsUnicodeCommandStringRequest(uint32_t flags) { return (flags & kUnicodeBit) != 0; }

bool CommandStringText(uint32_t flags, uintptr_t offset, std::u16string* text) {
  // Offsets 0 to 3 give the digits 1 to 4; otherwise text is left untouched.
  if ((flags & (kHelpTextBit | kUnicodeBit)) == 0 || offset > 3) return false;
  *text = u"自定义菜单";
  *text += static_cast<char16_t>(u'1' + offset);
  return true;
}

std::u16string CutToUnits(const std::u16string& text, size_t size) {
  if (size == 0) return std::u16string();
  // One unit of size is kept for the closing NUL: size 4 keeps three units.
  return text.substr(0, size - 1);
}

std::string CutToAnsiBytes(const std::u16string& text, size_t size) {
  std::string kept;
  // Grows the prefix unit by unit and keeps the last one that fits with its NUL, so a two-byte
  // character is never cut in half. With two such characters and size 4, the first needs 3 bytes
  // and stays; both would need 5.
  for (size_t units = 1; units <= text.size(); ++units) {
    int bytes = platform::WideToCodePage(text.c_str(), static_cast<int>(units), nullptr, 0);
    if (bytes <= 0 || static_cast<size_t>(bytes) + 1 > size) break;
    kept.resize(bytes);
    platform::WideToCodePage(text.c_str(), static_cast<int>(units), &kept[0], bytes);
  }
  return kept;
}
