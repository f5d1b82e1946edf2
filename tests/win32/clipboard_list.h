#pragma once
// The list the Explorer extension leaves on the clipboard for zelvor.exe -clip, put there by a test.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace gui_test {

// Each name and a NUL, then one more NUL, as CF_UNICODETEXT.
inline bool PutClipboardList(const std::vector<std::u16string>& names) {
  std::u16string block;
  for (const auto& name : names) block += name + u'\0';
  block += u'\0';
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.size() * sizeof(char16_t));
  bool put = false;
  if (void* data = memory ? GlobalLock(memory) : nullptr) {
    memcpy(data, block.data(), block.size() * sizeof(char16_t));
    GlobalUnlock(memory);
    put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  }
  if (!put && memory) GlobalFree(memory);
  CloseClipboard();
  return put;
}

}  // namespace gui_test
