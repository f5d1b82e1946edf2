#pragma once
// CBatchLog keeps what a batch has done so far, as its window learns it: files started,
// finished, skipped, passed over or failed, and the questions asked with their answers. The
// progress dialog shows it on request. It never holds a password.
#include <string>
#include <vector>

#include "batch/batch_front_end.h"

class CBatchLog {
 public:
  // A job was prepared; title names it ("正在加密 a.avi"). A file started before it was
  // collected and therefore finished.
  void FileStarted(const std::u16string& title);
  // The current file was collected: its output is complete.
  void FileFinished();
  // The current file failed (the message has been logged); its output was deleted.
  void FileFailed();
  // The user cancelled the batch; the current file's output was deleted.
  void Cancelled();
  void ContainerSkipped(const std::u16string& fileName);
  // A message about a file with the user's answer. OK-only messages titled with a path tell of
  // a file passed over.
  void Message(const std::u16string& text, const std::u16string& title, MessageButtons buttons, int answer);

  std::u16string Text() const;  // lines end in "\r\n", as an edit box wants them

 private:
  void CloseCurrent(const char16_t* outcome);

  std::vector<std::u16string> m_lines;
  std::u16string m_current;  // title of the file at work, empty between files
  int m_finished = 0;
  int m_skipped = 0;
  int m_passedOver = 0;
  int m_failed = 0;
};
