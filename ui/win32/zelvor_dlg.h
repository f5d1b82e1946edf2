#pragma once
// CZelvorDlg: the main window. A list of files under a toolbar and above a status bar, the
// menus, and the commands that add, remove, encrypt, decrypt and re-key the listed files.
//
// Start-up sets args and calls DoModal. The list's rows are in fileList:
//   fileList.Rows()[i]           the row's texts (path, status, ...) and usable value, in list order
//   fileList.UsablePaths()       the "路径" of every usable row: what an encrypt or decrypt request takes
//   fileList.SetStatus(i, text)  writes a row's "状态" (the change-password command's outcome)
//   list.SelectedRows()          the selected rows' indices, in list order
// The command handlers (encrypt, decrypt, change password, the start-up timer, the tools menu)
// live in zelvor_dlg_commands.cpp. Only the encrypt and decrypt commands end the window with
// IDOK, once the request is filled; Enter does nothing; Escape and the close box end it with
// IDCANCEL.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "gui/win32/dialog.h"
#include "batch/zelvor_args.h"
#include "ui/file_list.h"
#include "ui/win32/file_list_view.h"
#include "ui/win32/true_color_tool_bar.h"

class CZelvorDlg : public CDialog {
 public:
  explicit CZelvorDlg(HWND parent = nullptr);
  ~CZelvorDlg() override;

  CZelvorArgs* args = nullptr;  // the application's request; not owned

  // The files of args, one row each in their order; called once the columns exist.
  void AddRequestRows();

  int initialized = 0;
  HMENU mainMenu = nullptr;
  std::u16string tipText;       // the last tooltip text handed out
  CFileListView list;           // list view 1022
  CFileList fileList{&list};    // the rows it shows
  HICON icon = nullptr;
  HWND statusBar = nullptr;
  CTrueColorToolBar toolBar;

  // The open-file dialog's first buffer, in characters; tests make it small.
  size_t openFileBufferUnits = 26000;

 protected:
  BOOL OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(int id, NMHDR* header, LRESULT* result) override;
  bool OnTimer(UINT_PTR id) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Window frame.
  bool CreateBars();
  void LayoutBars();
  RECT LeftOverRect() const;
  void OnSize(UINT type, int cx, int cy);
  bool OnSysCommand(UINT id, LPARAM lParam);
  bool OnPaint();
  HICON OnQueryDragIcon() const { return icon; }
  LRESULT OnToolTipText(int id, NMHDR* notification);
  void OnAbout();

  // File list (zelvor_dlg_list.cpp).
  void AttachSystemImageLists();
  void InsertColumns();
  void OnAddFiles();
  void OnAddContainers();
  void AddFromOpenDialog(const wchar_t* filter);
  void OnAddFolder();
  void OnDropFiles(HDROP drop);
  void OnSelectAll();
  void OnDelete();
  void OnDeleteAll();
  void OnListRightClick();

  // Commands on the listed files (zelvor_dlg_commands.cpp).
  void OnOK() override;
  // The "路径" of the first row that opens as a plain file (a container does too), or as a
  // container; empty when there is none.
  std::u16string FindEncryptCandidate() const;
  std::u16string FindDecryptCandidate() const;
  void RunBatchCommand(bool encrypt);
  void OnEncrypt();
  void OnDecrypt();
  void OnChangePassword();
  void OnRepairRegistration();
  void OnSetDefaultPlayer();
};
