#pragma once
// The console every zlv command speaks through: each line it writes, prompts and the progress
// line included, passes EscapeForTerminal first, so no text from a container reaches the
// terminal raw, whichever message quotes it. Typed lines and zlv cat's bytes pass unchanged.
#include "cli/console.h"
#include "cli/terminal_text.h"

class CEscapingConsole : public CConsole {
 public:
  explicit CEscapingConsole(CConsole& inner) : m_inner(inner) {}

  bool Interactive() const override { return m_inner.Interactive(); }
  bool ReadLine(const std::u16string& prompt, bool hidden, std::u16string* line) override {
    return m_inner.ReadLine(EscapeForTerminal(prompt), hidden, line);
  }
  bool ReadInputLine(std::string* bytes) override { return m_inner.ReadInputLine(bytes); }
  void Error(const std::u16string& line) override { m_inner.Error(EscapeForTerminal(line)); }
  void Output(const std::u16string& line) override { m_inner.Output(EscapeForTerminal(line)); }
  bool OutputBytes(const void* bytes, size_t count) override { return m_inner.OutputBytes(bytes, count); }
  bool OutputIsTerminal() const override { return m_inner.OutputIsTerminal(); }
  bool ShowsStatus() const override { return m_inner.ShowsStatus(); }
  void Status(const std::u16string& line) override { m_inner.Status(EscapeForTerminal(line)); }
  bool Interrupted() const override { return m_inner.Interrupted(); }

 private:
  CConsole& m_inner;
};
