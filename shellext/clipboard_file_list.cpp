#include "shellext/clipboard_file_list.h"

std::u16string ClipboardFileList(const std::vector<CSelectionItem>& items) {
  std::u16string list;
  for (const CSelectionItem& item : items) {
    if (item.isFolder) continue;
    list += FileNameOfPath(item.path);
    list += u'\0';
  }
  list += u'\0';
  return list;
}
