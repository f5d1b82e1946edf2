// Adding a folder of many small files to the main window, measured as a user sees it: from OK
// in the folder picker to the last row in the list, drawn. Prints each round and the median.
//   zelvor_add_folder_bench [FILES] [ROUNDS]     default 10000 files, 5 rounds
// The files are made once in a folder under the temporary folder and left for the next run.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "gui/resources/resource.h"
#include "ui/win32/path_dialog.h"
#include "ui/win32/zelvor_dlg.h"

namespace {

std::wstring MakeFolder(int files) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"zelvor-add-folder-" + std::to_wstring(files);
  CreateDirectoryW(folder.c_str(), nullptr);
  for (int i = 0; i < files; ++i) {
    std::wstring path = folder + L"\\clip" + std::to_wstring(i) + L".avi";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;  // made by an earlier run
    DWORD written = 0;
    WriteFile(file, "a small file of a folder that is added whole", 44, &written, nullptr);
    CloseHandle(file);
  }
  return folder;
}

struct Found {
  HWND except;
  HWND window;
};

// A visible, enabled dialog of the thread other than except.
HWND FindDialog(DWORD thread, HWND except) {
  Found found{except, nullptr};
  EnumThreadWindows(thread, [](HWND window, LPARAM data) {
    auto* found = reinterpret_cast<Found*>(data);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (window == found->except || wcscmp(name, L"#32770") || !IsWindowVisible(window) || !IsWindowEnabled(window)) {
      return TRUE;
    }
    found->window = window;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&found));
  return found.window;
}

HWND WaitFor(DWORD thread, HWND except, int child) {
  for (int i = 0; i < 3000; ++i, Sleep(10)) {
    HWND window = FindDialog(thread, except);
    if (window && (!child || GetDlgItem(window, child))) return window;
  }
  return nullptr;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

// One round: the add-folder command, the folder typed into the picker, OK, then until the list
// holds every file and has drawn itself. A message sent to the window waits until the window's
// thread is done with the command.
double AddFolderOnce(DWORD ui, HWND main, const std::wstring& folder, int files) {
  HWND list = GetDlgItem(main, IDC_FILE_LIST);
  SendMessageW(main, WM_COMMAND, ID_DELETE_ALL, 0);
  PostMessageW(main, WM_COMMAND, ID_ADD_FOLDER, 0);
  HWND picker = WaitFor(ui, main, CPathDialog::kEditId);
  if (!picker) return -1;
  SetDlgItemTextW(picker, CPathDialog::kEditId, folder.c_str());
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  PostMessageW(GetDlgItem(picker, IDOK), BM_CLICK, 0, 0);
  while (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) < files) Sleep(1);
  RedrawWindow(list, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  SendMessageW(main, WM_NULL, 0, 0);
  QueryPerformanceCounter(&end);
  return Seconds(start, end);
}

// The same folder recognised into rows that nothing shows: the part of a round that is the files.
class CNoView : public FileListView {
 public:
  void InsertRow(size_t, const FileRow&) override {}
  void DeleteRow(size_t) override {}
  void DeleteAllRows() override {}
  void SetStatusText(size_t, const std::u16string&) override {}
};

double RecognizeOnly(const std::wstring& folder) {
  CNoView view;
  CFileList rows(&view);
  LARGE_INTEGER start, end;
  QueryPerformanceCounter(&start);
  rows.AddFolderFiles(reinterpret_cast<const char16_t*>(folder.c_str()));
  QueryPerformanceCounter(&end);
  return Seconds(start, end);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int files = argc > 1 ? _wtoi(argv[1]) : 10000;
  int rounds = argc > 2 ? _wtoi(argv[2]) : 5;
  std::wstring folder = MakeFolder(files);
  CZelvorArgs request;
  CZelvorDlg window;
  window.args = &request;
  DWORD ui = GetCurrentThreadId();
  std::vector<double> times;
  std::thread driver([&] {
    HWND main = WaitFor(ui, nullptr, IDC_FILE_LIST);
    for (int i = 0; main && i < rounds; ++i) {
      double seconds = AddFolderOnce(ui, main, folder, files);
      if (seconds < 0) break;
      std::printf("round %d: %d rows in %.3f s\n", i + 1, files, seconds);
      times.push_back(seconds);
    }
    if (main) PostMessageW(main, WM_COMMAND, IDCANCEL, 0);
  });
  window.DoModal();
  driver.join();
  if (times.empty()) return 1;
  std::sort(times.begin(), times.end());
  std::printf("median of %zu rounds: %.3f s for %d files\n", times.size(), times[times.size() / 2], files);
  std::printf("of which recognising the files alone: %.3f s\n", RecognizeOnly(folder));
  return 0;
}
