#include "app/clipboard_list.h"

std::vector<std::u16string> SplitClipboardList(const std::u16string& block) {
  std::vector<std::u16string> names;
  size_t start = 0;
  while (start < block.size()) {
    size_t end = block.find(u'\0', start);
    if (end == std::u16string::npos) end = block.size();
    if (end == start) break;  // the empty name that ends the list
    names.push_back(block.substr(start, end - start));
    start = end + 1;
  }
  return names;
}
