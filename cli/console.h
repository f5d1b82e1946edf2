#pragma once
// Everything zlv says and asks goes through CConsole: the real one speaks to the terminal or
// the standard streams, a scripted one stands in for it in the tests.
#include <string>

#include "cli/messages.h"

class CConsole {
 public:
  virtual ~CConsole() = default;
  // True when questions can be asked: standard input and standard error are a terminal.
  virtual bool Interactive() const = 0;
  // Shows the prompt on standard error and reads one line, without echo when hidden.
  // False at the end of input, on a read error and when Ctrl+C was pressed.
  virtual bool ReadLine(const std::u16string& prompt, bool hidden, std::u16string* line) = 0;
  // Standard input's first line as bytes, LF included when there is one, for "--password-file -".
  virtual bool ReadInputLine(std::string* bytes) = 0;
  virtual void Error(const std::u16string& line) = 0;   // one line on standard error
  virtual void Output(const std::u16string& line) = 0;  // one line on standard output
  // Standard output's bytes as they stand (zlv cat); false when the write fails (a closed pipe).
  virtual bool OutputBytes(const void* bytes, size_t count) = 0;
  virtual bool OutputIsTerminal() const = 0;
  // The progress line on standard error: shown only when that is a terminal, each one
  // replacing the last, and cleared before any other line is written.
  virtual bool ShowsStatus() const = 0;
  virtual void Status(const std::u16string& line) = 0;
  virtual bool Interrupted() const = 0;  // Ctrl+C was pressed
};

// Every message carries the tool's name; a subject (a path, a title) comes first.
inline void Report(CConsole& console, const std::u16string& text) { console.Error(u"zlv: " + text); }
inline void Report(CConsole& console, const std::u16string& subject, const std::u16string& text) {
  console.Error(u"zlv: " + subject + u": " + text);
}
inline void Hint(CConsole& console, const std::u16string& text) {
  console.Error(u"zlv: " + Format(Message::kHint, {text}));
}
