#pragma once
// Which player zlv play starts: --player, else ZLV_PLAYER, else mpv or vlc where installed, else
// the desktop's opener. A command is split into words as a shell would split plain words and
// quotes, but no shell ever runs it: the URL is one more argument, never part of a command text.
#include <functional>
#include <string>
#include <vector>

struct PlayerChoice {
  std::vector<std::u16string> words;  // the program and its own arguments; empty: the opener
  bool opener = false;                // what the desktop opens the URL with
};

PlayerChoice ChoosePlayer(const std::u16string& option, const std::u16string& environment,
                          const std::function<bool(const std::u16string&)>& installed);
// Words of a command: runs of non-blank characters, with '...' and "..." quoting blanks.
std::vector<std::u16string> SplitCommand(const std::u16string& command);
// One argument as the Windows C runtime reads it back (quotes and backslashes escaped).
std::u16string QuoteWindowsArgument(const std::u16string& argument);
