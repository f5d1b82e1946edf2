#pragma once
// The list of files that the Explorer extension leaves on the clipboard for a start with
// "-clip": Unicode text holding each entry followed by a NUL, and one more NUL after the last.
// An entry is a file name inside the "-path" folder or, for a selection across folders, a full
// path. The window side only fetches the block; splitting it is decided here.
#include <string>
#include <vector>

class CClipboardReader {
 public:
  virtual ~CClipboardReader() = default;
  // The clipboard's Unicode text block, all of its units (a block's size in bytes / 2); false
  // when the clipboard holds no Unicode text or cannot be read. The clipboard keeps its content.
  virtual bool ReadUnicodeText(std::u16string* block) = 0;
};

// The names of a list block, in order, up to the first empty name. A block whose last name has
// no terminator (one plain line, or text from another program) still gives that name, and
// nothing past the block's end is ever read.
std::vector<std::u16string> SplitClipboardList(const std::u16string& block);

// The path an entry stands for: a full path (a drive letter with a backslash, or a UNC path
// starting with two backslashes) as it is; anything else is a name in folder, joined with a
// backslash.
std::u16string ClipboardEntryPath(const std::u16string& folder, const std::u16string& entry);
