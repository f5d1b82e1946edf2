#include "ui/win32/open_file_dialog.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>

#include "gui/win32/message_box.h"
#include "platform/path.h"

const wchar_t kAllFilesFilter[] = L"All Files (*.*)\0*.*\0";
const wchar_t kContainerFilesFilter[] = L"Zelvor Files (*.zlv)\0*.zlv\0All Files (*.*)\0*.*\0";

namespace {

const char16_t kSelectionTooLong[] = u"选中的文件太多，没有加入。请重新选择，这次可以全部加入。";

std::u16string FromWide(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

}  // namespace

std::vector<std::u16string> SplitSelection(const wchar_t* buffer, size_t fileOffset) {
  std::vector<std::u16string> paths;
  std::u16string first = FromWide(buffer);
  if (fileOffset == 0 || fileOffset <= first.size()) {
    if (!first.empty()) paths.push_back(first);
    return paths;
  }
  for (const wchar_t* name = buffer + fileOffset; *name; name += wcslen(name) + 1) {
    paths.push_back(platform::JoinPath(first, FromWide(name)));
  }
  return paths;
}

// When the buffer is too small the dialog ends, and the first two bytes of the buffer hold the
// size it needed (cut to 16 bits for very long selections). The buffer grows to at least that,
// and at least doubles, and the user is asked again.
std::vector<std::u16string> AskFilesToOpen(HWND owner, const wchar_t* filter, size_t bufferUnits) {
  std::vector<wchar_t> buffer(std::max<size_t>(bufferUnits, 2));
  for (;;) {
    std::fill(buffer.begin(), buffer.end(), L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (GetOpenFileNameW(&dialog)) return SplitSelection(buffer.data(), dialog.nFileOffset);
    if (CommDlgExtendedError() != FNERR_BUFFERTOOSMALL) return {};
    size_t needed = *reinterpret_cast<const WORD*>(buffer.data());
    buffer.assign(std::max(buffer.size() * 2, needed + 2), L'\0');
    ShowMessageBox(owner, kSelectionTooLong, MB_OK | MB_ICONINFORMATION);
  }
}
