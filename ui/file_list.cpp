/*
 * Keeps m_rows and the view in step: a change is made in m_rows first and then passed to the view
 * with the same index. Added paths are recognised, folders drop out, and the rest go through
 * Insert; the ways of adding differ in the index they hand it. A batch is fully recognised before
 * its first insert, so worker threads never touch the list.
 */
#include "ui/file_list.h"

#include <algorithm>
#include <functional>

#include "platform/file_system.h"
#include "platform/path.h"

int CFileList::AddFileRow(size_t index, const std::u16string& path) {
  FileRow row;
  if (!RecognizeFileRow(path, &row)) return 0;
  // Read before the row is moved from.
  int usable = row.usable;
  Insert(index, std::move(row));
  return usable;
}

void CFileList::Insert(size_t index, FileRow&& row) {
  index = std::min(index, m_rows.size());
  m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
  // The view gets the clamped index and a reference into m_rows, which the next insert or removal
  // may invalidate, so it must not keep it.
  m_view->InsertRow(index, m_rows[index]);
}

// The files are recognised together first, then inserted one by one, each where adding it alone
// would have put it.
void CFileList::AddSelectedFiles(const std::vector<std::u16string>& paths) {
  for (RecognizedRow& found : RecognizeFileRows(paths)) {
    if (found.listed) Insert(0, std::move(found.row));
  }
}

// A dropped folder takes no place, so the files after it still land right below the ones
// dropped before it, above the rows that were there.
void CFileList::AddDroppedFiles(const std::vector<std::u16string>& paths) {
  size_t next = 0;
  for (RecognizedRow& found : RecognizeFileRows(paths)) {
    if (found.listed) Insert(next++, std::move(found.row));
  }
}

int CFileList::AddFolderFiles(const std::u16string& folder) {
  std::vector<std::u16string> names;
  if (!platform::ListFolder(folder, &names)) return 0;
  for (std::u16string& name : names) name = platform::JoinPath(folder, name);
  AppendRows(names);
  // Tells only that the folder could be listed; an empty one gives 1 too.
  return 1;
}

void CFileList::AddRequestRows(const std::vector<std::u16string>& files) { AppendRows(files); }

void CFileList::AppendRows(const std::vector<std::u16string>& paths) {
  for (RecognizedRow& found : RecognizeFileRows(paths)) {
    if (found.listed) Insert(m_rows.size(), std::move(found.row));
  }
}

void CFileList::RemoveRows(std::vector<size_t> indices) {
  // Highest first, so an erase never shifts a row still to be removed. Indices 1, 3, 3 become 3,
  // 1; without dropping the repeat, the row that moved up into place 3 would go as well.
  std::sort(indices.begin(), indices.end(), std::greater<size_t>());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  for (size_t index : indices) {
    if (index >= m_rows.size()) continue;
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
    m_view->DeleteRow(index);
  }
}

void CFileList::RemoveAll() {
  m_rows.clear();
  m_view->DeleteAllRows();
}

void CFileList::SetStatus(size_t index, const std::u16string& text) {
  if (index >= m_rows.size()) return;
  // Only the text changes: usable stays, so UsablePaths still returns the same rows.
  m_rows[index].status = text;
  m_view->SetStatusText(index, text);
}

std::vector<std::u16string> CFileList::UsablePaths() const {
  std::vector<std::u16string> paths;
  for (const FileRow& row : m_rows) {
    if (row.usable) paths.push_back(row.path);
  }
  return paths;
}
