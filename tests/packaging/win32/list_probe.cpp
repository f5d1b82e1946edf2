// Starts a program that shows a list view, waits for its main window, prints the first column of
// every row to standard output (UTF-8, one a line) and closes the program's windows again, the
// dialogs it opened over the list first:
//   list_probe PROGRAM [ARGUMENT...]
// Exit status 0 when the window came, was read and closed, and the program ended; 1 otherwise.
// The rows are read across processes: the text buffer lives in the program's own memory.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWindowWaitMs = 60000;
constexpr DWORD kExitWaitMs = 30000;
constexpr DWORD kRowWaitMs = 10000;

struct Search {
  DWORD processId;
  HWND window;  // the first visible window with a list view
};

bool VisibleWindowOf(HWND window, DWORD processId) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  return owner == processId && IsWindowVisible(window);
}

BOOL CALLBACK FindListView(HWND child, LPARAM lParam);

BOOL CALLBACK FindWindowWithList(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  if (!VisibleWindowOf(window, search->processId)) return TRUE;
  HWND list = nullptr;
  EnumChildWindows(window, FindListView, reinterpret_cast<LPARAM>(&list));
  if (!list) return TRUE;
  search->window = window;
  return FALSE;
}

// A dialog over the list leaves the list's window disabled: close what takes input.
BOOL CALLBACK CloseEnabledWindow(HWND window, LPARAM lParam) {
  if (VisibleWindowOf(window, static_cast<DWORD>(lParam)) && IsWindowEnabled(window))
    PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

BOOL CALLBACK FindListView(HWND child, LPARAM lParam) {
  wchar_t className[64] = {};
  GetClassNameW(child, className, 64);
  if (lstrcmpiW(className, WC_LISTVIEWW) != 0) return TRUE;
  *reinterpret_cast<HWND*>(lParam) = child;
  return FALSE;
}

// The program's visible top-level window that holds a list view, and that list view.
bool WaitForList(const PROCESS_INFORMATION& process, HWND* window, HWND* list) {
  for (DWORD waited = 0; waited < kWindowWaitMs; waited += 100) {
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) return false;
    Search search{process.dwProcessId, nullptr};
    EnumWindows(FindWindowWithList, reinterpret_cast<LPARAM>(&search));
    *list = nullptr;
    if (search.window) EnumChildWindows(search.window, FindListView, reinterpret_cast<LPARAM>(list));
    if (*list) {
      *window = search.window;
      return true;
    }
  }
  return false;
}

std::string Utf8(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// Reads the first column of each row through an LVITEMW and a buffer in the program's memory.
bool PrintRows(HANDLE process, HWND list) {
  constexpr int kChars = 520;
  const size_t size = sizeof(LVITEMW) + kChars * sizeof(wchar_t);
  auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
  if (!remote) return false;
  bool ok = true;
  int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows && ok; ++row) {
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
    item.cchTextMax = kChars;
    wchar_t text[kChars] = {};
    ok = WriteProcessMemory(process, remote, &item, sizeof(item), nullptr) &&
         SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote)) >= 0 &&
         ReadProcessMemory(process, remote + sizeof(LVITEMW), text, sizeof(text) - sizeof(wchar_t), nullptr);
    if (ok) std::printf("%s\n", Utf8(text).c_str());
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return ok;
}

std::wstring CommandLineOf(int argc, wchar_t** argv) {
  std::wstring line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += L' ';
    line += L'"';
    line += argv[i];
    line += L'"';
  }
  return line;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: list_probe PROGRAM [ARGUMENT...]\n");
    return 1;
  }
  std::wstring commandLine = CommandLineOf(argc, argv);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "list_probe: cannot start the program (error %lu)\n", GetLastError());
    return 1;
  }
  HWND window = nullptr, list = nullptr;
  bool ok = WaitForList(process, &window, &list);
  if (!ok) std::fprintf(stderr, "list_probe: no window with a list view\n");
  // Rows may be added after the window shows: wait for the first (an empty list is printed as such).
  for (DWORD waited = 0; ok && waited < kRowWaitMs && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 0; waited += 100)
    Sleep(100);
  if (ok && !PrintRows(process.hProcess, list)) {
    std::fprintf(stderr, "list_probe: cannot read the rows (error %lu)\n", GetLastError());
    ok = false;
  }
  bool ended = false;
  for (DWORD waited = 0; !ended && waited < kExitWaitMs; waited += 200) {
    EnumWindows(CloseEnabledWindow, process.dwProcessId);
    ended = WaitForSingleObject(process.hProcess, 200) == WAIT_OBJECT_0;
  }
  if (!ended) {
    std::fprintf(stderr, "list_probe: the program did not end when its windows were closed\n");
    TerminateProcess(process.hProcess, 1);
    ok = false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ok ? 0 : 1;
}
