#pragma once
// The list of selected files the handler puts on the clipboard (as CF_UNICODETEXT) for
// zelvor.exe's start-up to read: each non-folder item's file name in selection order, each
// followed by a NUL, and one more NUL after the last. Folders are left out (the folder of the
// selection travels on the command line). Its size in bytes is exactly 2 × the units returned.
#include <string>
#include <vector>

#include "shellext/selection.h"

std::u16string ClipboardFileList(const std::vector<CSelectionItem>& items);
