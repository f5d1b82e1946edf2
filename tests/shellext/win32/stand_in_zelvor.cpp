// Stands in for zelvor.exe in the extension's tests: it notes how it was started and what the
// clipboard held, beside itself, and ends. Per start, in its own folder:
//   command_line.bin   its command line after the program's name, UTF-16LE
//   clipboard.bin      the clipboard's Unicode text block, byte for byte (absent without one)
//   launches.count     one more byte, written last, so a reader sees the two above complete
#include <windows.h>

#include <string>

#include "tests/win32/polled_file.h"

namespace {

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring own = path;
  return own.substr(0, own.rfind(L'\\') + 1);
}

void Write(const std::wstring& path, const void* bytes, DWORD size, bool append) {
  HANDLE file = OpenPolledFile(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, 0,
                               append ? OPEN_ALWAYS : CREATE_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes, size, &written, nullptr);
  CloseHandle(file);
}

void NoteClipboard(const std::wstring& folder) {
  std::wstring path = folder + L"clipboard.bin";
  DeleteFileW(path.c_str());
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return;
  for (int attempt = 0; attempt < 100 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
  HANDLE block = GetClipboardData(CF_UNICODETEXT);
  const void* bytes = block != nullptr ? GlobalLock(block) : nullptr;
  if (bytes != nullptr) {
    Write(path, bytes, static_cast<DWORD>(GlobalSize(block)), false);
    GlobalUnlock(block);
  }
  CloseClipboard();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  std::wstring folder = OwnFolder();
  Write(folder + L"command_line.bin", commandLine, static_cast<DWORD>(wcslen(commandLine) * sizeof(wchar_t)), false);
  NoteClipboard(folder);
  Write(folder + L"launches.count", "+", 1, true);
  return 0;
}
