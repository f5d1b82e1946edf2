/*
 * Strips the two separators in two passes, so "D:\out/\" loses both and becomes "D:\out".
 */
#include "batch/output_folder.h"

namespace {

std::u16string TrimTrailing(std::u16string text, char16_t unit) {
  // npos means the text is empty or holds nothing but unit; nothing is kept.
  size_t keep = text.find_last_not_of(unit);
  text.resize(keep == std::u16string::npos ? 0 : keep + 1);
  return text;
}

}  // namespace

std::u16string TrimOutputFolder(const std::u16string& folder) {
  return TrimTrailing(TrimTrailing(folder, u'\\'), u'/');
}
