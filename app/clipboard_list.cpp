/*
 * Cuts a NUL-separated clipboard block into entries and makes a path of each; an entry that is
 * already a full path ignores the folder.
 */
#include "app/clipboard_list.h"

std::vector<std::u16string> SplitClipboardList(const std::u16string& block) {
  std::vector<std::u16string> names;
  size_t start = 0;
  while (start < block.size()) {
    // For a, NUL, b, NUL, NUL the entries start at 0 and 2, and the NUL found at 4 ends the list.
    size_t end = block.find(u'\0', start);
    if (end == std::u16string::npos) end = block.size();
    if (end == start) break;  // the empty name that ends the list
    names.push_back(block.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

namespace {

bool IsFullWindowsPath(const std::u16string& entry) {
  if (entry.size() >= 2 && entry[0] == u'\\' && entry[1] == u'\\') return true;
  // An empty entry gets NUL here, which is no letter, so it counts as a name.
  const char16_t drive = entry.empty() ? u'\0' : entry[0];
  const bool isLetter = (drive >= u'A' && drive <= u'Z') || (drive >= u'a' && drive <= u'z');
  return isLetter && entry.size() >= 3 && entry[1] == u':' && entry[2] == u'\\';
}

}  // namespace

std::u16string ClipboardEntryPath(const std::u16string& folder, const std::u16string& entry) {
  return IsFullWindowsPath(entry) ? entry : folder + u'\\' + entry;
}
