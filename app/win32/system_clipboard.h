#pragma once
// The system clipboard as the start-up's list reader sees it: the whole CF_UNICODETEXT block,
// read once with no owner window; the clipboard keeps its content.
#include "app/clipboard_list.h"

class CSystemClipboard : public CClipboardReader {
 public:
  bool ReadUnicodeText(std::u16string* block) override;
};
