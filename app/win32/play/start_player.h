#pragma once
// Starts what plays a link in zelvor.exe play: the program registered to open the first of
// extensions that has one (its open command read through the system's association, the link
// put in place of the file, started by its own path with no shell reading the line), else the
// default browser on the index page.
#include <windows.h>

#include <string>
#include <vector>

struct StartedPlayer {
  bool started = false;
  bool browser = false;      // the browser was given the index page: its end cannot be seen
  HANDLE process = nullptr;  // the registered program, owned by the caller
  std::u16string program;
};

StartedPlayer StartPlayer(const std::vector<std::u16string>& extensions, const std::u16string& link,
                          const std::u16string& indexLink);
