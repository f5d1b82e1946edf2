/*
 * Lets a test play the user of a batch: the test fills the answer queues, gives the object to a
 * driver and compares the recorded lists and counters afterwards. Questions take their replies
 * from the front of the queues, while notices, titles and progress only leave a trace. Nothing is
 * cleared between batches, so an object that serves several of them adds up their records.
 */
#pragma once
// A front end for the batch driver that records what it is shown and answers from a script.
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "batch/batch_front_end.h"
#include "crypto/encrypt_file.h"
#include "platform/path.h"

namespace test_support {

struct ShownMessage {
  std::u16string text;
  std::u16string title;
  MessageButtons buttons;
  bool operator==(const ShownMessage& other) const {
    return text == other.text && title == other.title && buttons == other.buttons;
  }
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside ShownMessage; a
// failed comparison then prints text instead of raw bytes.
inline void PrintTo(const ShownMessage& shown, std::ostream* out) {
  *out << "{" << platform::Utf16ToUtf8(shown.text) << " | " << platform::Utf16ToUtf8(shown.title) << " | "
       << (shown.buttons == MessageButtons::kOk ? "OK" : "Yes/No/Cancel") << "}";
}

struct PasswordAnswer {
  int answer;
  std::u16string password;
};

class CScriptedFrontEnd : public CBatchFrontEnd {
 public:
  // Answers for the questions, in order; an OK-only message takes none. An unscripted question
  // is answered Cancel.
  std::deque<int> answers;
  // Used up one per prompt, separately from the answers above; a prompt beyond the script gets
  // Cancel and an empty password.
  std::deque<PasswordAnswer> passwordAnswers;

  std::vector<ShownMessage> messages;
  std::vector<std::u16string> passwordPrompts;  // the container's file name, per prompt
  std::vector<std::u16string> titles;
  std::vector<std::u16string> shortenedNames;
  std::vector<std::u16string> stalePartialsRemoved;
  // Overwritten at each refresh, so only the last one can be examined; progressCount tells how
  // many there were.
  ProgressDisplay lastProgress;
  int progressCount = 0;
  int clockPauses = 0;
  int clockResumes = 0;
  int ends = 0;

  int ShowMessage(BatchMessage message, const std::u16string& title, MessageButtons buttons) override {
    messages.push_back({BatchMessageText(message), title, buttons});
    if (buttons == MessageButtons::kOk) return kAnswerOk;
    return Next(&answers, kAnswerCancel);
  }

  int AskFilePassword(CEncryptFile& container, std::u16string* password) override {
    passwordPrompts.push_back(container.GetFileName());
    PasswordAnswer reply = Next(&passwordAnswers, PasswordAnswer{kAnswerCancel, u""});
    *password = reply.password;
    return reply.answer;
  }

  void NoteShortenedName(const std::u16string&, const std::u16string& shortened) override {
    shortenedNames.push_back(shortened);
  }
  void NoteStalePartialRemoved(const std::u16string& partial) override { stalePartialsRemoved.push_back(partial); }
  void SetTitle(const std::u16string& title) override { titles.push_back(title); }
  void ShowProgress(const ProgressDisplay& display) override {
    lastProgress = display;
    ++progressCount;
  }
  void PauseClock() override { ++clockPauses; }
  void ResumeClock() override { ++clockResumes; }
  void EndBatch() override { ++ends; }

 private:
  // Taking from an empty deque would be undefined, so the fallback is returned first; the value is
  // copied out because pop_front destroys the element.
  template <typename T>
  static T Next(std::deque<T>* queue, T otherwise) {
    if (queue->empty()) return otherwise;
    T value = queue->front();
    queue->pop_front();
    return value;
  }
};

}  // namespace test_support
