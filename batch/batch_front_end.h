#pragma once
// What the batch driver asks of the window or terminal that shows a batch. The Windows progress
// dialog answers with real message boxes and dialogs, zlv on the terminal.
#include <string>

#include "batch/batch_messages.h"
#include "batch/progress_figures.h"

class CEncryptFile;
class CContainerReader;

enum class MessageButtons { kOk, kYesNoCancel };

// Answers carry the system's button ids.
constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr int kAnswerSkip = 1028;  // the container password prompt's Skip

class CBatchFrontEnd {
 public:
  virtual ~CBatchFrontEnd() = default;
  // A message about one file, or a failed job's (titled kDiskErrorTitle); returns the answer
  // (kAnswerOk for an OK-only box).
  virtual int ShowMessage(BatchMessage message, const std::u16string& title, MessageButtons buttons) = 0;
  // Asks for the password of an opened container that the batch password does not open.
  // Returns kAnswerOk, kAnswerCancel or kAnswerSkip; *password gets what was typed in every case.
  // OK means the password opens the container: the driver asks again when it does not, so a
  // front end that cannot ask again answers Skip or Cancel. Any other answer ends the batch.
  virtual int AskFilePassword(CEncryptFile& container, std::u16string* password) = 0;
  // The same for a strong container (format 2), opened through reader. A front end that has no
  // way to ask for it yet passes over the file.
  virtual int AskStrongFilePassword(const std::u16string& /*source*/, CContainerReader& /*reader*/,
                                    std::u16string* /*password*/) {
    return kAnswerSkip;
  }
  // The stored name of the container at source is too long for a file name here: its output is
  // written under the shortened name.
  virtual void NoteShortenedName(const std::u16string& /*source*/, const std::u16string& /*shortened*/) {}
  // A partial output that a killed run of this user left under the name this output starts
  // under was removed first.
  virtual void NoteStalePartialRemoved(const std::u16string& /*partial*/) {}
  virtual void SetTitle(const std::u16string& title) = 0;
  virtual void ShowProgress(const ProgressDisplay& display) = 0;
  // The clock stops while the driver collects a file and asks questions; the front end stops
  // and restarts whatever polls the driver (the dialog's timer) with it.
  virtual void PauseClock() = 0;
  virtual void ResumeClock() = 0;
  // The batch is over: the front end closes (the dialog posts WM_QUIT).
  virtual void EndBatch() = 0;
};
