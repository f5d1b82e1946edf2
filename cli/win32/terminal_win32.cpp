// The console on Windows: UTF-16 through WriteConsoleW and ReadConsoleW, the echo switched off
// with SetConsoleMode, and a control handler that turns Ctrl+C into a flag.
#include <windows.h>

#include <atomic>

#include "cli/secret_line.h"
#include "cli/terminal.h"
#include "crypto/password_keys.h"
#include "platform/path.h"

namespace terminal {

namespace {

std::atomic<bool> g_interrupted{false};
HANDLE g_runFinished = nullptr;  // set by FinishRun, once the clean-up is done

// The system ends the process when the handler of a close, logoff or shutdown event returns, and
// at the latest 5 seconds after the event: the run is cancelled and the handler waits a little
// less than that for its clean-up (the current output removed).
constexpr DWORD kCleanUpWaitMilliseconds = 4500;

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_interrupted = true;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_interrupted = true;
      if (g_runFinished) WaitForSingleObject(g_runFinished, kCleanUpWaitMilliseconds);
      return TRUE;
    default:
      return FALSE;
  }
}

HANDLE StreamHandle(Stream stream) {
  return GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Room for the longest line kept (as on POSIX); what is typed beyond it is read to the line end
// and dropped.
constexpr size_t kConsoleLineUnits = 1 << 20;

// Reads console input up to the first line end; *text keeps everything read, line end included.
// The text gets its room before the first piece and never grows: a string that grows frees its
// old buffer unwiped, with a copy of the password in it.
bool ReadConsoleLine(HANDLE input, std::u16string* text) {
  text->clear();
  text->reserve(kConsoleLineUnits);
  wchar_t buffer[128];
  for (;;) {
    DWORD count = 0;
    BOOL ok = ReadConsoleW(input, buffer, 128, &count, nullptr);
    if (g_interrupted || !ok) return false;
    if (count == 0) return !text->empty();
    bool lineEnd = buffer[count - 1] == L'\n';
    size_t room = kConsoleLineUnits - text->size();
    text->append(reinterpret_cast<const char16_t*>(buffer), count < room ? count : room);
    SecureWipe(buffer, sizeof buffer);
    if (lineEnd) return true;
  }
}

}  // namespace

bool IsTerminal(Stream stream) { return IsConsole(StreamHandle(stream)); }
bool InputIsTerminal() { return IsConsole(GetStdHandle(STD_INPUT_HANDLE)); }

size_t ErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(StreamHandle(Stream::kError), &info)) return 0;
  return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

void Write(Stream stream, const std::u16string& text) {
  HANDLE handle = StreamHandle(stream);
  DWORD done = 0;
  if (IsConsole(handle)) {
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    return;
  }
  std::string bytes = platform::Utf16ToUtf8(text);
  for (size_t written = 0; written < bytes.size(); written += done) {
    if (!WriteFile(handle, bytes.data() + written, static_cast<DWORD>(bytes.size() - written), &done, nullptr) ||
        done == 0)
      return;
  }
}

// WriteFile passes bytes as they stand, whatever mode the C runtime keeps for its stdout.
bool WriteOutputBytes(const void* bytes, size_t count) {
  HANDLE handle = StreamHandle(Stream::kOutput);
  auto* data = static_cast<const char*>(bytes);
  for (size_t written = 0; written < count;) {
    DWORD done = 0;
    DWORD chunk = static_cast<DWORD>(count - written > (1u << 30) ? (1u << 30) : count - written);
    if (!WriteFile(handle, data + written, chunk, &done, nullptr) || done == 0) return false;
    written += done;
  }
  return true;
}

bool ReadTerminalLine(bool hidden, std::u16string* line) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  bool echoOff = hidden && GetConsoleMode(input, &saved);
  if (echoOff) SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  bool read = ReadConsoleLine(input, line);
  if (echoOff) {
    SetConsoleMode(input, saved);
    Write(Stream::kError, u"\n");
  }
  while (!line->empty() && (line->back() == u'\n' || line->back() == u'\r')) line->pop_back();
  return read;
}

bool ReadInputLine(size_t limit, std::string* bytes) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (IsConsole(input)) {
    std::u16string typed;
    bool read = ReadConsoleLine(input, &typed);
    std::string converted = platform::Utf16ToUtf8(typed);
    bytes->clear();
    bytes->reserve(limit);
    bytes->append(converted, 0, limit);
    SecureWipe(&typed[0], typed.size() * sizeof(char16_t));
    SecureWipe(&converted[0], converted.size());
    return read;
  }
  return ReadSecretLine(
      [input](char* c) {
        DWORD done = 0;
        BOOL ok = ReadFile(input, c, 1, &done, nullptr);
        if (g_interrupted) return -1;
        if (!ok) return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;  // the writer closed: the end of input
        return done == 0 ? 0 : 1;
      },
      limit, bytes);
}

// A program started with Ctrl+C ignored (under Wine: from a script, in the background) inherits
// that; zlv takes Ctrl+C back, as its POSIX build takes SIGINT, so that an interrupt always
// means the same clean cancel.
void InstallInterruptHandler() {
  g_runFinished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

bool Interrupted() { return g_interrupted; }

int FinishRun(int status) {
  if (g_runFinished) SetEvent(g_runFinished);
  return status;
}

}  // namespace terminal
