#include "app/win32/system_clipboard.h"

#include <windows.h>

// The block is copied by its own size: a list without its final empty name ends there.
bool CSystemClipboard::ReadUnicodeText(std::u16string* block) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(nullptr)) return false;
  bool read = false;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  const void* text = data ? GlobalLock(data) : nullptr;
  if (text) {
    size_t units = GlobalSize(data) / sizeof(char16_t);
    block->assign(static_cast<const char16_t*>(text), units);
    GlobalUnlock(data);
    read = true;
  }
  CloseClipboard();
  return read;
}
