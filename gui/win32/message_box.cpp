/*
 * Both overloads end in one MessageBoxW call; the shorter first fills in the program's name as
 * title.
 */
#include "gui/win32/message_box.h"

#include "gui/program_name.h"
#include "gui/win32/dialog.h"

int ShowMessageBox(HWND owner, const std::u16string& text, const std::u16string& title, UINT type) {
  return MessageBoxW(owner, Wide(text), Wide(title), type);
}

int ShowMessageBox(HWND owner, const std::u16string& text, UINT type) {
  return ShowMessageBox(owner, text, ProgramName(), type);
}
