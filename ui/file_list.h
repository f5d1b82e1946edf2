#pragma once
// CFileList: the rows of the main window's file list and every way of adding and removing them.
// It decides where each row goes and what it shows; a FileListView (the list-view control on
// Windows) only mirrors it. Rows stay in insertion order; the same path may be listed twice.
#include <cstddef>
#include <string>
#include <vector>

#include "ui/file_row.h"
#include "ui/file_row_pool.h"

class FileListView {
 public:
  virtual ~FileListView() = default;
  virtual void InsertRow(size_t index, const FileRow& row) = 0;
  virtual void DeleteRow(size_t index) = 0;
  virtual void DeleteAllRows() = 0;
  virtual void SetStatusText(size_t index, const std::u16string& text) = 0;
};

class CFileList {
 public:
  explicit CFileList(FileListView* view) : m_view(view) {}

  // Recognises path and inserts its row at index (past the end appends). Returns the row's
  // usable value; 0 and no row when path names a folder.
  int AddFileRow(size_t index, const std::u16string& path);

  // The open-file dialog's selection: each file at the top, so they end up in reverse order.
  void AddSelectedFiles(const std::vector<std::u16string>& paths);
  // Dropped files: at the top in drop order; folders are left out.
  void AddDroppedFiles(const std::vector<std::u16string>& paths);
  // The files directly inside folder, appended in the order the folder lists them; sub-folders
  // are left out. 0 when the folder cannot be listed.
  int AddFolderFiles(const std::u16string& folder);
  // The start-up request's files, in their order.
  void AddRequestRows(const std::vector<std::u16string>& files);

  void RemoveRows(std::vector<size_t> indices);
  void RemoveAll();
  // The change-password command writes each row's outcome here.
  void SetStatus(size_t index, const std::u16string& text);

  const std::vector<FileRow>& Rows() const { return m_rows; }
  size_t Count() const { return m_rows.size(); }
  // The "路径" of every usable row, in list order: what an encrypt or decrypt request takes.
  std::vector<std::u16string> UsablePaths() const;

 private:
  void Insert(size_t index, FileRow&& row);
  void AppendRows(const std::vector<std::u16string>& paths);

  FileListView* m_view;
  std::vector<FileRow> m_rows;
};
