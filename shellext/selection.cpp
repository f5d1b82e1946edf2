/*
 * Sorts a selection by path text alone, without touching the disk, and splits paths at their last
 * backslash. ClassifySelection relies on the isFolder flag its caller filled in and asks
 * IsContainerPath about the rest.
 */
#include "shellext/selection.h"

bool IsContainerPath(const std::u16string& path) {
  size_t dot = path.rfind(u'.');
  // Four units from the dot to the end: for "a.zlv", 5 - 1 = 4. This also keeps the loop's
  // indexing inside the path.
  if (dot == std::u16string::npos || path.size() - dot != 4) return false;
  const char16_t* lower = u"zlv";
  for (size_t i = 0; i < 3; ++i) {
    char16_t c = path[dot + 1 + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != lower[i]) return false;
  }
  return true;
}

SelectionKind ClassifySelection(const std::vector<CSelectionItem>& items) {
  bool anyFile = false;
  for (const CSelectionItem& item : items) {
    if (item.isFolder) continue;
    if (!IsContainerPath(item.path)) return SelectionKind::kPlainFiles;
    anyFile = true;
  }
  return anyFile ? SelectionKind::kContainers : SelectionKind::kNone;
}

std::u16string FolderOfPath(const std::u16string& path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

std::u16string FileNameOfPath(const std::u16string& path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}
