/*
 * Builds a journal line and appends it to a file that is already there. AppendJournalLine finds
 * the folder and the time, then passes the finished line to AppendJournalLineAt, whose result it
 * ignores, so a journal problem does not reach the caller.
 */
#include "batch/journal.h"

#include <cstdio>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"

std::string FormatJournalLine(const platform::LocalTime& time, const std::u16string& message) {
  char stamp[64];
  // "%.2d" pads with zeros (month 3 gives "03"), "%4d" with blanks. snprintf cuts the text at the
  // buffer's size instead of running past it.
  std::snprintf(stamp, sizeof stamp, "%4d年%.2d月%.2d日%.2d:%.2d:%.2d  Messager:", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  return stamp + platform::Utf16ToUtf8(message) + "\n";
}

int AppendJournalLineAt(const std::u16string& path, const std::string& line) {
  using namespace platform;
  // kOpenExisting is what makes the journal optional: any mode that creates files would start one
  // for every user.
  FileHandle file = FileOpen(path.c_str(), kAccessWrite, kShareRead, kOpenExisting);
  if (!file) return 0;
  uint64_t end = 0;
  int ok = FileSeek(file, 0, kSeekEnd, &end);
  if (ok) ok = FileWriteAll(file, line.data(), static_cast<uint32_t>(line.size()));
  if (!ok && FileSeek(file, static_cast<int64_t>(end), kSeekBegin)) FileSetEnd(file);
  FileClose(file);
  return ok;
}

void AppendJournalLine(const std::u16string& fileName, const std::u16string& message) {
  std::u16string folder = platform::FolderPart(platform::OwnExecutablePath());
  if (folder.empty()) return;
  platform::LocalTime now;
  if (!platform::LocalTimeNow(&now)) return;
  AppendJournalLineAt(platform::JoinPath(folder, fileName), FormatJournalLine(now, message));
}
