#pragma once
// What zelvor.exe play starts to show a link: the program registered to open files of the
// played type, with the link in place of the file, or the browser. The registered command is
// registry text as the shell keeps it ("C:\p\vlc.exe" --x "%1"); the link takes the place of
// %1, %L and %V (or goes last when none is there), any other placeholder is dropped, and the
// program is named apart from its arguments so that no search and no shell reads the line.
// A command whose program is not a full path to an .exe (a shortcut, a script, a bare name,
// an app id, nothing at all) is not run: the browser gets the link instead.
#include <functional>
#include <string>

struct PlayerLaunch {
  bool browser = true;            // start the browser on the index page instead
  std::u16string application;     // full path of the .exe
  std::u16string commandLine;     // "application" and its arguments, the link among them
};

// exists(path) tells whether a file is there: an unquoted program path with blanks is taken at
// the first blank after which it names an existing .exe, as the system would.
PlayerLaunch PlayerLaunchFor(const std::u16string& registeredCommand, const std::u16string& link,
                             const std::function<bool(const std::u16string&)>& exists);
