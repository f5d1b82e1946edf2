#pragma once
// The console of a real run: the terminal and the standard streams (cli/terminal.h).
#include "cli/console.h"

class CSystemConsole : public CConsole {
 public:
  CSystemConsole();
  bool Interactive() const override { return m_interactive; }
  bool ReadLine(const std::u16string& prompt, bool hidden, std::u16string* line) override;
  bool ReadInputLine(std::string* bytes) override;
  void Error(const std::u16string& line) override;
  void Output(const std::u16string& line) override;
  bool OutputBytes(const void* bytes, size_t count) override;
  bool OutputIsTerminal() const override { return m_outputIsTerminal; }
  bool ShowsStatus() const override { return m_errorIsTerminal; }
  void Status(const std::u16string& line) override;
  bool Interrupted() const override;

 private:
  void ClearStatus();

  bool m_interactive;
  bool m_errorIsTerminal;
  bool m_outputIsTerminal;
  size_t m_statusColumns = 0;  // columns of the progress line now shown; 0 when none
};
