#pragma once
// The list of selected files the handler puts on the clipboard (as CF_UNICODETEXT) for
// zelvor.exe's start-up to read: each non-folder item in selection order, each followed by a
// NUL, and one more NUL after the last. Folders are left out. Its size in bytes is exactly
// 2 × the units returned.
//
// The command line carries one folder (folder, that of the first item). When every listed item
// lies directly in it, which is the common case, the list holds bare file names; a selection
// across folders (search results, libraries) lists every item by its full path instead, which
// zelvor.exe takes as it is.
#include <string>
#include <vector>

#include "shellext/selection.h"

std::u16string ClipboardFileList(const std::vector<CSelectionItem>& items, const std::u16string& folder);
