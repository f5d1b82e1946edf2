/*
 * Drives a list-view control by messages, as the visible side of rows kept elsewhere. Items go in
 * without text; when the control needs a cell, FillDisplayInfo looks it up in the attached rows by
 * item position, so an item's index must match its row's index. Attach has to come before the
 * methods that send messages. Icons are indexes into the shell's system image lists, remembered
 * per file type.
 */
#include "ui/win32/file_list_view.h"

#include <commctrl.h>
#include <shellapi.h>

#include "gui/win32/dialog.h"
#include "platform/path.h"

namespace {

const int kColumnFormat[kColumnCount] = {LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_LEFT};

// The shell's icon for a file type, by attributes alone: the file is not opened.
int ShellIconIndex(const std::u16string& path) {
  SHFILEINFOW info{};
  if (!SHGetFileInfoW(Wide(path), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                      SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON)) {
    return -1;
  }
  return info.iIcon;
}

HIMAGELIST SystemImageList(const std::u16string& root, UINT size) {
  SHFILEINFOW info{};
  // With SHGFI_SYSICONINDEX the call returns the image list itself, not just a success flag, hence
  // the cast.
  return reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(Wide(root), 0, &info, sizeof info, SHGFI_SYSICONINDEX | size));
}

}  // namespace

void CFileListView::InsertColumns(int listWidth) {
  auto widths = ColumnWidths(listWidth);
  for (int i = 0; i < kColumnCount; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.fmt = kColumnFormat[i];
    column.cx = widths[i];
    // The structure wants a writable pointer, but an insert only reads the text.
    column.pszText = const_cast<wchar_t*>(Wide(kColumnTitles[i]));
    column.iSubItem = i;
    SendMessageW(m_hwnd, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
}

void CFileListView::SetColumnWidths(int listWidth) {
  auto widths = ColumnWidths(listWidth);
  for (int i = 0; i < kColumnCount; ++i) SendMessageW(m_hwnd, LVM_SETCOLUMNWIDTH, i, widths[i]);
}

void CFileListView::AttachSystemImageLists() {
  wchar_t windows[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  std::u16string root(reinterpret_cast<const char16_t*>(windows), length < MAX_PATH ? length : 0);
  size_t slash = root.find(u'\\');
  if (slash == std::u16string::npos) return;
  root.resize(slash + 1);
  HIMAGELIST small = SystemImageList(root, SHGFI_SMALLICON);
  HIMAGELIST large = SystemImageList(root, SHGFI_LARGEICON);
  if (!small || !large) return;
  SendMessageW(m_hwnd, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
  SendMessageW(m_hwnd, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(large));
}

void CFileListView::EnableFullRowSelect() {
  DWORD styles = static_cast<DWORD>(SendMessageW(m_hwnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  // A mask of 0 replaces all extended styles, so the current ones are read first and kept.
  SendMessageW(m_hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, styles | LVS_EX_FULLROWSELECT);
}

int CFileListView::IconIndex(const std::u16string& path) {
  std::u16string type = TypeText(platform::FileNamePart(path));
  auto known = m_iconByType.find(type);
  if (known != m_iconByType.end()) return known->second;
  int icon = ShellIconIndex(path);
  // A failed lookup is remembered too: its -1 is returned for later files of that type without
  // asking the shell again.
  m_iconByType.emplace(type, icon);
  return icon;
}

// Only the item goes in: its texts are asked for (LVN_GETDISPINFOW) when it is drawn, so that
// adding a large folder costs one message a row, not one a column.
void CFileListView::InsertRow(size_t index, const FileRow& row) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = static_cast<int>(index);
  item.pszText = LPSTR_TEXTCALLBACKW;
  item.iImage = IconIndex(row.path);
  item.lParam = row.usable;
  SendMessageW(m_hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void CFileListView::FillDisplayInfo(NMLVDISPINFOW* info) const {
  LVITEMW& item = info->item;
  if (!(item.mask & LVIF_TEXT) || !m_rows || item.iItem < 0 || static_cast<size_t>(item.iItem) >= m_rows->Count() ||
      item.iSubItem < 0 || item.iSubItem >= kColumnCount || !item.pszText || item.cchTextMax <= 0) {
    return;
  }
  const FileRow& row = m_rows->Rows()[static_cast<size_t>(item.iItem)];
  // The limit counts the closing NUL, so a longer text is cut to cchTextMax - 1 units.
  lstrcpynW(item.pszText, Wide(row.Text(static_cast<FileColumn>(item.iSubItem))), item.cchTextMax);
}

void CFileListView::DeleteRow(size_t index) { SendMessageW(m_hwnd, LVM_DELETEITEM, index, 0); }

void CFileListView::DeleteAllRows() { SendMessageW(m_hwnd, LVM_DELETEALLITEMS, 0, 0); }

// The row holds the new text already; the item only needs drawing again.
void CFileListView::SetStatusText(size_t index, const std::u16string&) {
  // First and last item are both inclusive, so the same index twice means one row.
  SendMessageW(m_hwnd, LVM_REDRAWITEMS, index, index);
}

std::vector<size_t> CFileListView::SelectedRows() const {
  std::vector<size_t> rows;
  // The search begins after the given item, so -1 takes in item 0, and the message answers -1 at
  // the end. With rows 1 and 3 selected, i runs -1, 1, 3, -1, and the result is in ascending
  // order.
  for (int i = -1; (i = static_cast<int>(SendMessageW(m_hwnd, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;) {
    rows.push_back(static_cast<size_t>(i));
  }
  return rows;
}

void CFileListView::SelectAll() {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  int count = static_cast<int>(SendMessageW(m_hwnd, LVM_GETITEMCOUNT, 0, 0));
  // Only one item can hold the focus, so it ends up on the last row.
  for (int i = 0; i < count; ++i) SendMessageW(m_hwnd, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&item));
}

CFileListView::RedrawPause::RedrawPause(CFileListView& view) : m_hwnd(view.Handle()) {
  SendMessageW(m_hwnd, WM_SETREDRAW, FALSE, 0);
}

CFileListView::RedrawPause::~RedrawPause() {
  SendMessageW(m_hwnd, WM_SETREDRAW, TRUE, 0);
  // Changes made while redrawing was off were not painted, so the whole list is marked for
  // painting.
  InvalidateRect(m_hwnd, nullptr, TRUE);
}
