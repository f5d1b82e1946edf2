/*
 * Looks up programs on PATH and runs the player as a child process. Start keeps the child's pid,
 * and Exited polls it without blocking until the child is reaped, then zeroes it; the destructor
 * polls once more if it is still set.
 */
#include "cli/player_process.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/path.h"

extern char** environ;

bool ProgramInstalled(const std::u16string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "", program = platform::Utf16ToUtf8(name);
  // For "/usr/bin:/bin", start goes 0, 9, 14 and so passes the length 13, which ends the loop.
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + program;
    struct stat info;
    if (end > start && stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

CPlayerProcess::~CPlayerProcess() {
  // The player is the user's: it goes on if we stop first (Ctrl+C reaches it too); only its
  // exit status is collected when it has already ended.
  if (m_process != 0) Exited();
}

bool CPlayerProcess::Start(const std::vector<std::u16string>& words, const std::u16string& url,
                           const std::u16string& extension, std::u16string* reason) {
  std::vector<std::string> args;
  for (const auto& word : words.empty() ? std::vector<std::u16string>{u"xdg-open"} : words)
    args.push_back(platform::Utf16ToUtf8(word));
  args.push_back(platform::Utf16ToUtf8(url));
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change from here until the spawn.
  for (auto& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Searches PATH itself, and returns the error number instead of setting errno.
  int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    *reason = platform::Utf8ToUtf16(std::strerror(error));
    return false;
  }
  m_process = pid;
  m_name = platform::Utf8ToUtf16(args[0]);
  m_handedOver = words.empty();
  return true;
}

bool CPlayerProcess::Exited() {
  if (m_process == 0) return !m_handedOver;
  int status = 0;
  pid_t done = waitpid(static_cast<pid_t>(m_process), &status, WNOHANG);
  if (done == 0) return false;
  // Forgotten once reaped, since the system may give the pid to another process.
  m_process = 0;
  return true;
}
