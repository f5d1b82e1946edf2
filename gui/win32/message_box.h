#pragma once
// Message boxes owned by a dialog, which stays disabled while one is open. A box given no
// title shows the program's name.
#include <windows.h>

#include <string>

int ShowMessageBox(HWND owner, const std::u16string& text, const std::u16string& title, UINT type = MB_OK);
int ShowMessageBox(HWND owner, const std::u16string& text, UINT type = MB_OK);
