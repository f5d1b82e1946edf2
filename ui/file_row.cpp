#include "ui/file_row.h"

#include <memory>

#include "crypto/container_reader.h"
#include "crypto/encrypt_file.h"
#include "platform/errors.h"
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

// The container layout read through a handle that recognising already holds.
class CBorrowedFile : public IContainerSource {
 public:
  CBorrowedFile(platform::FileHandle file, uint64_t size) : m_file(file), m_size(size) {}
  int ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) override {
    return platform::FileReadAt(m_file, offset, buffer, count, done);
  }
  int GetSize(uint64_t* size) override {
    *size = m_size;
    return 1;
  }

 private:
  platform::FileHandle m_file;
  uint64_t m_size;
};

// A strong container hides its stored name until the password is given: the row shows the
// container's own name without ".zlv" in its place.
std::u16string OwnNameWithoutZlv(const std::u16string& name) {
  if (name.size() < 4) return name;
  std::u16string tail = name.substr(name.size() - 4);
  for (char16_t& c : tail) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return tail == u".ZLV" ? name.substr(0, name.size() - 4) : name;
}

void ShowContainer(const CContainerReader& container, FileRow* row) {
  row->name = platform::FileNamePart(row->path);
  row->type = u"ZLV";
  row->storedName = container.NameHidden() ? OwnNameWithoutZlv(row->name) : container.Name();
}

bool RecognizeOpenContainer(platform::FileHandle file, uint64_t size, FileRow* row) {
  CContainerReader container;
  if (!container.Open(std::make_unique<CBorrowedFile>(file, size))) return false;
  ShowContainer(container, row);
  return true;
}

// A container that another program holds open for reading still shows as one: it is opened
// again as containers are, shared for reading.
// A strong container is only ever read, so reading it is all that has to be allowed.
bool RecognizeSharedContainer(FileRow* row, uint64_t* size) {
  CEncryptFile container;
  if (container.Open(row->path.c_str())) {
    row->name = container.GetFileName();
    row->type = u"ZLV";
    row->storedName = container.m_name;
    *size = container.m_fileSize;
    return true;
  }
  CContainerReader strong;
  if (!strong.Open(row->path.c_str()) || strong.Format() != 2) return false;
  ShowContainer(strong, row);
  *size = strong.FileSize();
  return true;
}

void ShowPlainFile(FileRow* row) {
  row->name = platform::FileNamePart(row->path);
  row->type = TypeText(row->path);
}

}  // namespace

// One open with read and write access and no sharing tells both whether the file is usable and,
// through its header and trailer, whether it is a container. A folder opens as neither, so it is
// looked for only when the open failed.
bool RecognizeFileRow(const std::u16string& path, FileRow* row) {
  *row = FileRow();
  row->path = path;
  uint64_t size = 0;
  row->usable = 1;
  platform::FileHandle file = platform::FileOpen(path.c_str(), platform::kAccessReadWrite, platform::kShareNone,
                                                 platform::kOpenExisting);
  if (file) {
    if (!platform::FileGetSize(file, &size)) {
      ShowPlainFile(row);
      size = 0;
      row->usable = 0;
    } else if (!RecognizeOpenContainer(file, size, row)) {
      ShowPlainFile(row);
    }
    platform::FileClose(file);
  } else if (platform::LastErrorCode() != platform::kErrorSharingViolation || !RecognizeSharedContainer(row, &size)) {
    ShowPlainFile(row);
    if (platform::IsFolder(path)) return false;
    size = 0;
    row->usable = 0;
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
