#pragma once
// The context menu's entries and what choosing one starts: the popup "ZelVOR" holds
// "加密文件" (offset 0) for a selection with a plain file, else "解密文件" (0) and "修改密码"
// (1), and "播放" (2) after them when the selection is one container. Choosing one starts zelvor.exe with a verb and the selection, as one file on the command
// line or as a list on the clipboard (clipboard_file_list.h).
#include <cstdint>
#include <string>
#include <vector>

extern const char16_t kMenuTitle[];  // "ZelVOR"

struct CMenuEntry {
  uint32_t offset;      // added to the first command identifier Explorer gives
  std::u16string text;
};
std::vector<CMenuEntry> MenuEntries(bool hasPlainFile, bool oneContainer = false);

// "encrypt", "decrypt" or "modify" for a command offset, "play" for 2 on one container;
// nullptr for any other offset.
const char16_t* VerbForOffset(bool hasPlainFile, uintptr_t offset, bool oneContainer = false);

// The two shapes of zelvor.exe's command line (the verb and options its start-up reads):
//   encrypt -path "D:\v" -file "a.avi"      one selected item
//   decrypt -path "D:\v" -clip              several, their names on the clipboard
std::u16string FileCommandLine(const std::u16string& verb, const std::u16string& folder, const std::u16string& fileName);
std::u16string ClipboardCommandLine(const std::u16string& verb, const std::u16string& folder);

// The shell's requests for an entry's verb, help text or validation (GCS_* flags). Only ANSI
// help text and the Unicode requests are answered, for offsets 0 to 3, with "自定义菜单1" to
// "自定义菜单4"; false means E_INVALIDARG.
bool CommandStringText(uint32_t flags, uintptr_t offset, std::u16string* text);
bool IsUnicodeCommandStringRequest(uint32_t flags);

// text cut to fit a buffer of size units with its NUL (size 0: nothing fits).
std::u16string CutToUnits(const std::u16string& text, size_t size);
// text in the ANSI code page, cut to fit a buffer of size bytes with its NUL; only whole
// characters are kept, so a double-byte character is never split.
std::string CutToAnsiBytes(const std::u16string& text, size_t size);
