#pragma once
// The few things zlv needs from the terminal and the standard streams; one implementation for
// POSIX (cli/posix) and one for Windows (cli/win32).
#include <cstddef>
#include <string>

namespace terminal {

enum class Stream { kOutput, kError };

bool IsTerminal(Stream stream);
bool InputIsTerminal();
// The width of the terminal standard error shows on, in columns; 0 when unknown.
size_t ErrorColumns();
// Writes text as it stands (no line end added): UTF-16 to a Windows console, else UTF-8.
void Write(Stream stream, const std::u16string& text);
// Writes bytes to standard output unchanged. False when the write fails, a closed pipe too.
bool WriteOutputBytes(const void* bytes, size_t count);
// Reads one line typed on the terminal (standard input), with the echo off when hidden, and
// ends the prompt's line when the echo was off. False at the end of input, on an error or when
// Ctrl+C was pressed; the line end is not part of *line.
bool ReadTerminalLine(bool hidden, std::u16string* line);
// Reads standard input's bytes up to and including the first LF, at most limit bytes.
bool ReadInputLine(size_t limit, std::string* bytes);
// Ctrl+C only sets a flag from then on; whoever waits looks at Interrupted. So do the other
// ways a run is ended from outside: SIGTERM, SIGHUP and SIGQUIT on POSIX; the console's close,
// logoff and shutdown events on Windows, whose handler holds the process until FinishRun.
void InstallInterruptHandler();
bool Interrupted();
// Called with zlv's exit status once its clean-up is done; returns the status to exit with
// (128 + the signal's number after a signal on POSIX).
int FinishRun(int status);

}  // namespace terminal
