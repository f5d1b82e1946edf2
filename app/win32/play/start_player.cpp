/*
 * Starts at most one registered program and otherwise turns to the browser. StartPlayer walks the
 * extensions until one has an open command, has PlayerLaunchFor turn it and the link into an
 * application path and command line, and hands these to StartProgram. Both starters fill the
 * StartedPlayer only after success, so started stays false when the browser fails too.
 */
#include "app/win32/play/start_player.h"

#include <shellapi.h>
#include <shlwapi.h>

#include "app/play/player_launch.h"
#include "gui/win32/dialog.h"

namespace {

std::u16string FromWide(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

// The open command registered for extension, with environment strings expanded; empty when none.
std::u16string RegisteredOpenCommand(const std::u16string& extension) {
  DWORD size = 0;
  const ASSOCF flags = ASSOCF_INIT_IGNOREUNKNOWN | ASSOCF_NOTRUNCATE;
  // Without a buffer the query answers S_FALSE and puts the needed length, terminator included, in
  // size; the second call fills a buffer of that length.
  if (AssocQueryStringW(flags, ASSOCSTR_COMMAND, Wide(extension), L"open", nullptr, &size) != S_FALSE || size == 0)
    return u"";
  std::wstring command(size, L'\0');
  if (AssocQueryStringW(flags, ASSOCSTR_COMMAND, Wide(extension), L"open", &command[0], &size) != S_OK) return u"";
  DWORD expanded = ExpandEnvironmentStringsW(command.c_str(), nullptr, 0);
  if (expanded == 0) return u"";
  std::wstring result(expanded, L'\0');
  if (ExpandEnvironmentStringsW(command.c_str(), &result[0], expanded) == 0) return u"";
  // The expanded length counts the terminator, so going through c_str drops it: C:\p.exe takes 9
  // units in result and 8 in the returned string.
  return FromWide(result.c_str());
}

bool IsExistingFile(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool StartProgram(const PlayerLaunch& launch, StartedPlayer* player) {
  // CreateProcessW may write into the command line, so it gets a writable copy.
  std::wstring line(reinterpret_cast<const wchar_t*>(launch.commandLine.c_str()));
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(Wide(launch.application), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  CloseHandle(process.hThread);
  player->started = true;
  player->process = process.hProcess;
  player->program = launch.application;
  return true;
}

bool StartBrowser(const std::u16string& indexLink, StartedPlayer* player) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  // No process handle is requested here, so player->process stays null for the browser.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = Wide(indexLink);
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return false;
  player->started = true;
  player->browser = true;
  return true;
}

}  // namespace

StartedPlayer StartPlayer(const std::vector<std::u16string>& extensions, const std::u16string& link,
                          const std::u16string& indexLink) {
  StartedPlayer player;
  for (const std::u16string& extension : extensions) {
    if (extension.empty()) continue;
    std::u16string command = RegisteredOpenCommand(extension);
    if (command.empty()) continue;
    PlayerLaunch launch = PlayerLaunchFor(command, link, IsExistingFile);
    // With .mp4 and .mkv both registered, a failed start for .mp4 goes to the browser without
    // trying .mkv.
    if (!launch.browser && StartProgram(launch, &player)) return player;
    break;  // the type has a program, but not one that can be started safely: the browser
  }
  StartBrowser(indexLink, &player);
  return player;
}
