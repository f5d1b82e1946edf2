#pragma once
// CTerminalFrontEnd answers the batch driver's questions on the terminal, or by zlv's rules when
// nobody can be asked, and shows the batch's progress line. zlv runs one batch per file (see
// batch_command.cpp); this object lives across all of them, so that its clock and figures
// cover the whole run, and it notes how each file ended.
#include <cstdint>
#include <string>

#include "batch/batch_front_end.h"
#include "batch/progress_figures.h"
#include "cli/console.h"

class CBatchDriver;

struct BatchAnswers {
  bool overwrite = false;  // "file exists, overwrite?" answered Yes without asking
  bool keepBoth = false;   // answered No: the output gets a numbered name
  bool quiet = false;      // no progress line
};

class CTerminalFrontEnd : public CBatchFrontEnd {
 public:
  CTerminalFrontEnd(CConsole& console, const BatchAnswers& answers, uint64_t totalBytes);

  // Before each file's batch: the driver whose figures to show and the bytes of the files
  // before it; clears what was noted about the last file.
  void BeginFile(const CBatchDriver* driver, uint64_t doneEarlier);
  void StartClock();

  bool FileFailed() const { return m_failed; }    // a message about the file was shown
  bool FileSkipped() const { return m_skipped; }  // its password prompt was skipped
  bool Cancelled() const { return m_cancelled; }  // the user ended the batch in a question
  const std::u16string& Destination() const { return m_destination; }

  int ShowMessage(BatchMessage message, const std::u16string& title, MessageButtons buttons) override;
  int AskFilePassword(CEncryptFile& container, std::u16string* password) override;
  int AskStrongFilePassword(const std::u16string& source, CContainerReader& reader, std::u16string* password) override;
  void NoteShortenedName(const std::u16string& source, const std::u16string& shortened) override;
  void NoteStalePartialRemoved(const std::u16string& partial) override;
  void SetTitle(const std::u16string& title) override;
  void ShowProgress(const ProgressDisplay& display) override;
  void PauseClock() override;
  void ResumeClock() override;
  void EndBatch() override {}

 private:
  std::u16string Explain(BatchMessage message, const std::u16string& path, uint32_t errorCode);
  int AnswerOverwrite(const std::u16string& path);
  int AnswerOverwriteUnasked(const std::u16string& path);
  int AskAfterEmptyPassword();
  int Cancel();

  CConsole& m_console;
  BatchAnswers m_answers;
  uint64_t m_totalBytes;
  uint64_t m_doneEarlier = 0;
  const CBatchDriver* m_driver = nullptr;
  CProgressClock m_clock;
  bool m_clockRunning = false;
  std::u16string m_title;
  std::u16string m_destination;
  bool m_failed = false;
  bool m_skipped = false;
  bool m_cancelled = false;
};
