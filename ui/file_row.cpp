#include "ui/file_row.h"

#include "crypto/encrypt_file.h"
#include "job/large_file.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"

const char16_t* const kColumnTitles[kColumnCount] = {u"名称", u"状态", u"大小", u"类型", u"原文件名", u"路径"};
const char16_t kStatusUsable[] = u"正常";
const char16_t kStatusUnusable[] = u"不可用";

const std::u16string& FileRow::Text(FileColumn column) const {
  switch (column) {
    case kColumnName: return name;
    case kColumnStatus: return status;
    case kColumnSize: return sizeText;
    case kColumnType: return type;
    case kColumnStoredName: return storedName;
    default: return path;
  }
}

namespace {

bool RecognizeContainer(const std::u16string& path, FileRow* row, uint64_t* size) {
  CEncryptFile container;
  if (!container.Open(path.c_str())) return false;
  row->name = container.GetFileName();
  row->type = u"ZLV";
  row->storedName = container.m_name;
  *size = container.m_fileSize;
  container.Close();
  return true;
}

bool RecognizePlainFile(const std::u16string& path, uint64_t* size) {
  CLargeFile file;
  if (!file.Open(path.c_str(), platform::kOpenExisting)) return false;
  bool sized = platform::FileGetSize(file.m_hFile, size) != 0;
  file.Close();
  return sized;
}

}  // namespace

// A folder opens neither as a container nor as a file, so it is looked for only when both opens
// failed: one call to the system less for every usable file of a large folder.
bool RecognizeFileRow(const std::u16string& path, FileRow* row) {
  *row = FileRow();
  row->path = path;
  uint64_t size = 0;
  row->usable = 1;
  if (!RecognizeContainer(path, row, &size)) {
    row->name = platform::FileNamePart(path);
    row->type = TypeText(path);
    if (!RecognizePlainFile(path, &size)) {
      if (platform::IsFolder(path)) return false;
      size = 0;
      row->usable = 0;
    }
  }
  row->status = row->usable ? kStatusUsable : kStatusUnusable;
  row->sizeText = FormatSizeText(size);
  return true;
}

std::u16string FormatSizeText(uint64_t bytes) {
  uint64_t kilobytes = bytes / 1024;
  if (kilobytes == 0) kilobytes = 1;
  std::u16string digits;
  for (int n = 0; kilobytes > 0; kilobytes /= 10, ++n) {
    if (n > 0 && n % 3 == 0) digits.insert(digits.begin(), u',');
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + kilobytes % 10));
  }
  return digits + u" KB";
}

// Letters a-z only: the file types people give their media files are ASCII.
std::u16string TypeText(const std::u16string& path) {
  size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos) return std::u16string();
  std::u16string type = path.substr(dot + 1);
  for (char16_t& c : type) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return type;
}

std::array<int, kColumnCount> ColumnWidths(int listWidth) {
  const int a = listWidth / 20;
  std::array<int, kColumnCount> widths = {4 * a, 2 * a - 15, 3 * a, 3 * a, 3 * a, listWidth - 12 * a - 10};
  for (int& width : widths) {
    if (width < 0) width = 0;
  }
  return widths;
}
