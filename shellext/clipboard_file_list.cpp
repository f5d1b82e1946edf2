/*
 * Joins the selected files into one NUL-separated list, in a single form for all: one file outside
 * the folder switches every entry to its full path.
 */
#include "shellext/clipboard_file_list.h"

namespace {

bool ListedItemsLieIn(const std::vector<CSelectionItem>& items, const std::u16string& folder) {
  for (const CSelectionItem& item : items) {
    if (!item.isFolder && FolderOfPath(item.path) != folder) return false;
  }
  return true;
}

}  // namespace

std::u16string ClipboardFileList(const std::vector<CSelectionItem>& items, const std::u16string& folder) {
  const bool bareNames = ListedItemsLieIn(items, folder);
  std::u16string list;
  for (const CSelectionItem& item : items) {
    if (item.isFolder) continue;
    list += bareNames ? FileNameOfPath(item.path) : item.path;
    list += u'\0';
  }
  // Added even when nothing was listed, so the result is never empty.
  list += u'\0';
  return list;
}
