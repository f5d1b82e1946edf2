// The main window's file list: its columns and icons, and the commands that add, select and
// remove rows. What a row shows and where it goes is CFileList's decision.
#include "ui/win32/zelvor_dlg.h"

#include <vector>

#include "gui/resources/resource.h"
#include "gui/win32/message_box.h"
#include "ui/win32/open_file_dialog.h"
#include "ui/win32/path_dialog.h"

namespace {

const char16_t kInvalidFolder[] = u"无效目录";
const char16_t kNothingSelected[] = u"没有选中的文件!\n";

}  // namespace

void CZelvorDlg::AttachSystemImageLists() { list.AttachSystemImageLists(); }

void CZelvorDlg::InsertColumns() {
  RECT rest = LeftOverRect();
  list.InsertColumns(rest.right - rest.left);
}

void CZelvorDlg::AddRequestRows() {
  if (!args || args->files.empty()) return;
  CFileListView::RedrawPause pause(list);
  fileList.AddRequestRows(args->files);
}

void CZelvorDlg::OnAddFiles() { AddFromOpenDialog(kAllFilesFilter); }

// Any file is taken here too: each is recognised by its content, not by its extension.
void CZelvorDlg::OnAddContainers() { AddFromOpenDialog(kContainerFilesFilter); }

void CZelvorDlg::AddFromOpenDialog(const wchar_t* filter) {
  std::vector<std::u16string> paths = AskFilesToOpen(Handle(), filter, openFileBufferUnits);
  if (paths.empty()) return;
  CFileListView::RedrawPause pause(list);
  fileList.AddSelectedFiles(paths);
}

void CZelvorDlg::OnAddFolder() {
  CPathDialog picker(u"", u"", u"", nullptr);
  if (picker.DoModal() != 1) return;
  std::u16string folder = picker.GetPathName();
  CFileListView::RedrawPause pause(list);
  if (!fileList.AddFolderFiles(folder)) ShowMessageBox(Handle(), kInvalidFolder, folder, MB_OK);
}

void CZelvorDlg::OnDropFiles(HDROP drop) {
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::u16string> paths;
  for (UINT i = 0; i < count; ++i) {
    wchar_t path[MAX_PATH] = {};
    if (DragQueryFileW(drop, i, path, MAX_PATH) > 0) paths.push_back(reinterpret_cast<const char16_t*>(path));
  }
  DragFinish(drop);
  CFileListView::RedrawPause pause(list);
  fileList.AddDroppedFiles(paths);
}

void CZelvorDlg::OnSelectAll() { list.SelectAll(); }

void CZelvorDlg::OnDelete() {
  std::vector<size_t> selected = list.SelectedRows();
  if (selected.empty()) {
    ShowMessageBox(Handle(), kNothingSelected, MB_OK | MB_ICONWARNING);
    return;
  }
  CFileListView::RedrawPause pause(list);
  fileList.RemoveRows(selected);
}

void CZelvorDlg::OnDeleteAll() { fileList.RemoveAll(); }

// Menu 139's only popup, at the mouse position of the click, anywhere in the list.
void CZelvorDlg::OnListRightClick() {
  DWORD position = GetMessagePos();
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_LIST_MENU));
  if (!menu) return;
  TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_LEFTBUTTON, static_cast<short>(LOWORD(position)),
                 static_cast<short>(HIWORD(position)), 0, Handle(), nullptr);
  DestroyMenu(menu);
}
