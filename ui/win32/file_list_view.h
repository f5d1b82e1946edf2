#pragma once
// CFileListView shows the rows of a CFileList in the main window's list-view control (report
// view, the shell's icons) and reports the user's selection. The row data of each item is its
// usable value; its texts are the row's, given when the list asks for them.
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "ui/file_list.h"

class CFileListView : public FileListView {
 public:
  void Attach(HWND list) { m_hwnd = list; }
  // The rows whose texts the items show; their owner keeps them in the items' order.
  void ShowTextsOf(const CFileList* rows) { m_rows = rows; }
  // Answers the list's LVN_GETDISPINFOW.
  void FillDisplayInfo(NMLVDISPINFOW* info) const;
  HWND Handle() const { return m_hwnd; }

  void InsertColumns(int listWidth);
  void SetColumnWidths(int listWidth);
  // The shell's small and large system image lists, which stay the shell's.
  void AttachSystemImageLists();
  void EnableFullRowSelect();

  void InsertRow(size_t index, const FileRow& row) override;
  void DeleteRow(size_t index) override;
  void DeleteAllRows() override;
  void SetStatusText(size_t index, const std::u16string& text) override;

  std::vector<size_t> SelectedRows() const;
  void SelectAll();

  // Keeps the list from redrawing while many rows go in or out; redraws once at the end.
  class RedrawPause {
   public:
    explicit RedrawPause(CFileListView& view);
    ~RedrawPause();
    RedrawPause(const RedrawPause&) = delete;
    RedrawPause& operator=(const RedrawPause&) = delete;

   private:
    HWND m_hwnd;
  };

 private:
  int IconIndex(const std::u16string& path);

  HWND m_hwnd = nullptr;
  const CFileList* m_rows = nullptr;
  std::map<std::u16string, int> m_iconByType;  // the lookup goes by extension alone
};
