/*
 * Starts a player on a URL and later tells whether it has ended. Start tries the caller's words
 * first, then the program associated with the extension, then the shell's own handler for the
 * link. The first two leave a process handle in m_process, which Exited polls and the destructor
 * closes; for the shell's handler only m_handedOver is set.
 */
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "cli/player_choice.h"
#include "cli/player_process.h"
#include "platform/path.h"

namespace {

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

std::u16string SystemReason(DWORD code) {
  wchar_t* text = nullptr;
  // The system allocates the buffer, so text stays null when the code has no message, and the
  // number is shown instead. IGNORE_INSERTS is needed because no arguments are given for
  // placeholders such as %1.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string reason = text ? reinterpret_cast<const char16_t*>(text)
                              : u"error " + platform::Utf8ToUtf16(std::to_string(code));
  if (text) LocalFree(text);
  while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r')) reason.pop_back();
  return reason;
}

// The program the system opens files of this extension with, or empty.
std::u16string AssociatedProgram(const std::u16string& extension) {
  if (extension.empty()) return std::u16string();
  wchar_t path[MAX_PATH * 2];
  DWORD size = sizeof(path) / sizeof(path[0]);
  // With IGNOREUNKNOWN an unregistered extension fails here instead of yielding the handler for
  // unknown types, so Start can fall back to the link.
  if (AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN, ASSOCSTR_EXECUTABLE, Wide(extension), L"open", path, &size) != S_OK)
    return std::u16string();
  return reinterpret_cast<const char16_t*>(path);
}

}  // namespace

bool ProgramInstalled(const std::u16string& name) {
  wchar_t found[MAX_PATH];
  std::u16string file = name + u".exe";
  return SearchPathW(nullptr, Wide(file), nullptr, MAX_PATH, found, nullptr) != 0;
}

CPlayerProcess::~CPlayerProcess() {
  if (m_process != 0) CloseHandle(reinterpret_cast<HANDLE>(m_process));
}

bool CPlayerProcess::Start(const std::vector<std::u16string>& words, const std::u16string& url,
                           const std::u16string& extension, std::u16string* reason) {
  std::vector<std::u16string> command = words;
  if (command.empty()) {
    std::u16string program = AssociatedProgram(extension);
    if (!program.empty()) command.push_back(program);
  }
  if (command.empty()) {
    // No program for the type: the browser plays the link, and its end cannot be seen.
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = Wide(url);
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
      *reason = SystemReason(GetLastError());
      return false;
    }
    m_name = u"the browser";
    m_handedOver = true;
    return true;
  }
  command.push_back(url);
  std::u16string line;
  for (const auto& word : command) line += (line.empty() ? u"" : u" ") + QuoteWindowsArgument(word);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into its command line, so it gets the local string's own buffer,
  // never a literal.
  if (!CreateProcessW(nullptr, const_cast<wchar_t*>(Wide(line)), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    *reason = SystemReason(GetLastError());
    return false;
  }
  CloseHandle(process.hThread);
  m_process = reinterpret_cast<long long>(process.hProcess);
  m_name = command[0];
  return true;
}

bool CPlayerProcess::Exited() {
  // Without a handle, a link handed to the shell counts as still running; before any successful
  // start the answer is true.
  if (m_process == 0) return !m_handedOver;
  return WaitForSingleObject(reinterpret_cast<HANDLE>(m_process), 0) == WAIT_OBJECT_0;
}
