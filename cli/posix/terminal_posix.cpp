// The terminal on POSIX: termios for the echo, a handler of the signals that end a run (Ctrl+C,
// SIGTERM, SIGHUP, SIGQUIT) that only notes which came.
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "cli/secret_line.h"
#include "cli/terminal.h"
#include "crypto/password_keys.h"
#include "platform/path.h"

namespace terminal {

namespace {

std::atomic<bool> g_interrupted{false};
std::atomic<int> g_signal{SIGINT};

void OnInterrupt(int number) {
  g_signal = number;
  g_interrupted = true;
}

int FileDescriptor(Stream stream) { return stream == Stream::kOutput ? STDOUT_FILENO : STDERR_FILENO; }

void WriteBytes(int fd, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<size_t>(n);
  }
}

// Reads standard input byte by byte up to the first LF (kept), the end of input or limit
// bytes. A read broken by Ctrl+C fails, even when the signal arrived between two bytes.
bool ReadUntilLineEnd(size_t limit, std::string* bytes) {
  return ReadSecretLine(
      [](char* c) {
        ssize_t n = ::read(STDIN_FILENO, c, 1);
        if (g_interrupted || n < 0) return -1;
        return n == 0 ? 0 : 1;
      },
      limit, bytes);
}

}  // namespace

bool WriteOutputBytes(const void* bytes, size_t count) {
  auto* data = static_cast<const char*>(bytes);
  size_t written = 0;
  while (written < count) {
    ssize_t n = ::write(STDOUT_FILENO, data + written, count - written);
    if (n < 0 && errno == EINTR && !g_interrupted) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

bool IsTerminal(Stream stream) { return isatty(FileDescriptor(stream)) == 1; }
bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

size_t ErrorColumns() {
  winsize size{};
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void Write(Stream stream, const std::u16string& text) { WriteBytes(FileDescriptor(stream), platform::Utf16ToUtf8(text)); }

bool ReadTerminalLine(bool hidden, std::u16string* line) {
  termios saved{};
  bool echoOff = hidden && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (echoOff) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string bytes;
  // The end of input before anything was typed (Ctrl+D) answers nothing.
  bool read = ReadUntilLineEnd(1 << 20, &bytes) && !bytes.empty();
  if (echoOff) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    WriteBytes(STDERR_FILENO, "\n");
  }
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
  *line = platform::Utf8ToUtf16(bytes);
  SecureWipe(&bytes[0], bytes.size());
  return read;
}

bool ReadInputLine(size_t limit, std::string* bytes) { return ReadUntilLineEnd(limit, bytes); }

void InstallInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a prompt waiting for a line must give up at once
  // Set even when SIGINT came in ignored (a background job of a script): an interrupt always
  // means the same clean cancel. A closed terminal, a logout, kill and timeout end a run the
  // same way: the current output removed, earlier ones kept.
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(number, &action, nullptr);
  // A closed output pipe must not end zlv in the middle of a file, leaving a partial output.
  signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() { return g_interrupted; }

// An interrupted run (130, as after Ctrl+C) ends with the status a shell expects of the signal
// that ended it: 128 + its number.
int FinishRun(int status) { return status == 130 ? 128 + g_signal : status; }

}  // namespace terminal
