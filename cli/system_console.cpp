#include "cli/system_console.h"

#include "cli/password_source.h"
#include "cli/progress_line.h"
#include "cli/terminal.h"

using terminal::Stream;

namespace {

// The progress line stays shorter than the terminal (80 columns when its width is unknown), so
// that it never wraps: a wrapped line could not be replaced with a carriage return.
size_t StatusColumns() {
  size_t columns = terminal::ErrorColumns();
  return (columns > 1 ? columns : 80) - 1;
}

}  // namespace

CSystemConsole::CSystemConsole()
    : m_interactive(terminal::InputIsTerminal() && terminal::IsTerminal(Stream::kError)),
      m_errorIsTerminal(terminal::IsTerminal(Stream::kError)),
      m_outputIsTerminal(terminal::IsTerminal(Stream::kOutput)) {}

bool CSystemConsole::ReadLine(const std::u16string& prompt, bool hidden, std::u16string* line) {
  ClearStatus();
  terminal::Write(Stream::kError, prompt);
  return terminal::ReadTerminalLine(hidden, line);
}

// Enough for the longest password line with a byte order mark and CR LF, and one byte more,
// so that a longer line is seen to be too long.
bool CSystemConsole::ReadInputLine(std::string* bytes) {
  return terminal::ReadInputLine(kMaxPasswordLineBytes + 6, bytes);
}

void CSystemConsole::Error(const std::u16string& line) {
  ClearStatus();
  terminal::Write(Stream::kError, line + u"\n");
}

void CSystemConsole::Output(const std::u16string& line) {
  if (m_outputIsTerminal) ClearStatus();
  terminal::Write(Stream::kOutput, line + u"\n");
}

bool CSystemConsole::OutputBytes(const void* bytes, size_t count) { return terminal::WriteOutputBytes(bytes, count); }

void CSystemConsole::Status(const std::u16string& line) {
  if (!m_errorIsTerminal) return;
  std::u16string shown = FitColumns(line, StatusColumns());
  size_t columns = DisplayColumns(shown);
  std::u16string padding(m_statusColumns > columns ? m_statusColumns - columns : 0, u' ');
  terminal::Write(Stream::kError, u"\r" + shown + padding);
  m_statusColumns = columns;
}

bool CSystemConsole::Interrupted() const { return terminal::Interrupted(); }

void CSystemConsole::ClearStatus() {
  if (m_statusColumns == 0) return;
  terminal::Write(Stream::kError, u"\r" + std::u16string(m_statusColumns, u' ') + u"\r");
  m_statusColumns = 0;
}
