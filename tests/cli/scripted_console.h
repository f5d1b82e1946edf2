#pragma once
// A console that answers prompts from a script and records every line zlv writes.
#include <deque>
#include <string>
#include <vector>

#include "cli/console.h"
#include "platform/path.h"

namespace test_support {

class CScriptedConsole : public CConsole {
 public:
  bool interactive = false;
  bool showsStatus = false;
  std::u16string interruptOnStatusWith;  // Ctrl+C when a progress line shows this (mid-file)
  std::deque<std::u16string> lines;  // typed lines, in order; when none is left the input ends
  std::string input;                 // standard input's bytes
  bool outputIsTerminal = false;
  bool outputClosed = false;  // standard output is a pipe whose reader has gone

  std::vector<std::u16string> prompts;
  std::vector<std::u16string> errors;
  std::vector<std::u16string> outputs;
  std::vector<std::u16string> statuses;  // progress lines, when showsStatus
  std::string outputBytes;  // what OutputBytes wrote
  int statusLines = 0;
  bool interrupted = false;

  bool Interactive() const override { return interactive; }
  bool ReadLine(const std::u16string& prompt, bool hidden, std::u16string* line) override {
    prompts.push_back(prompt);
    if (lines.empty()) return false;
    *line = lines.front();
    lines.pop_front();
    return true;
  }
  bool ReadInputLine(std::string* bytes) override {
    size_t end = input.find('\n');
    *bytes = input.substr(0, end == std::string::npos ? end : end + 1);
    return true;
  }
  void Error(const std::u16string& line) override { errors.push_back(line); }
  void Output(const std::u16string& line) override { outputs.push_back(line); }
  bool OutputBytes(const void* bytes, size_t count) override {
    if (outputClosed) return false;
    outputBytes.append(static_cast<const char*>(bytes), count);
    return true;
  }
  bool OutputIsTerminal() const override { return outputIsTerminal; }
  bool ShowsStatus() const override { return showsStatus; }
  void Status(const std::u16string& line) override {
    ++statusLines;
    statuses.push_back(line);
    if (!interruptOnStatusWith.empty() && line.find(interruptOnStatusWith) != std::u16string::npos) interrupted = true;
  }
  bool Interrupted() const override { return interrupted; }

  // Everything written to standard error, one line each, as UTF-8 for failure messages.
  std::string ErrorText() const {
    std::string text;
    for (const auto& line : errors) text += platform::Utf16ToUtf8(line) + "\n";
    return text;
  }
  bool SaidError(const std::u16string& part) const {
    for (const auto& line : errors) {
      if (line.find(part) != std::u16string::npos) return true;
    }
    return false;
  }
};

}  // namespace test_support
