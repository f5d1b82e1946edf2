#pragma once
// What one row of the main window's file list shows, decided when the row is added: a path is
// recognised by its content as a container, a plain file, or an unusable entry.
#include <array>
#include <cstdint>
#include <string>

// The list's columns, in order.
enum FileColumn { kColumnName, kColumnStatus, kColumnSize, kColumnType, kColumnStoredName, kColumnPath, kColumnCount };

extern const char16_t* const kColumnTitles[kColumnCount];
extern const char16_t kStatusUsable[];    // "正常"
extern const char16_t kStatusUnusable[];  // "不可用"

struct FileRow {
  std::u16string name;        // the file-name part of the path
  std::u16string status;      // "正常" or "不可用"; the change-password command may replace it
  std::u16string sizeText;    // FormatSizeText of the size
  std::u16string type;        // "ZLV" for a container, else the upper-cased text after the path's last "."
  std::u16string storedName;  // the name stored in a container (a strong container's own name
                              // without ".zlv", since it hides its stored name); empty otherwise
  std::u16string path;        // exactly as given
  int usable = 0;             // 1 when the file opened as a container or a plain file

  const std::u16string& Text(FileColumn column) const;
};

// Fills row for path; false (and no row) when the path names a folder. A container is opened
// as one and must validate; any other file must open with read and write access and no sharing,
// so a read-only, locked or missing file is unusable.
bool RecognizeFileRow(const std::u16string& path, FileRow* row);

// A byte count as whole kilobytes, at least 1, with grouped digits: 1263616 -> "1,234 KB".
std::u16string FormatSizeText(uint64_t bytes);
// The text after the last "." of the whole path, upper-cased; empty without a ".".
std::u16string TypeText(const std::u16string& path);

// Column widths for a list w pixels wide (a = w / 20): 4a, 2a-15, 3a, 3a, 3a, w-12a-10. A
// narrow or minimized window would give negative widths; those are 0.
std::array<int, kColumnCount> ColumnWidths(int listWidth);
