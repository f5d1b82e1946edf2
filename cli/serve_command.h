#pragma once
// zlv serve and zlv play: containers over HTTP with ranges, for any player, deciphered as they
// are sent and never written anywhere.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/console.h"

struct ServeRequest {
  std::vector<std::u16string> containers;  // as ContainersToServe gives them
  std::u16string listen;              // ADDR[:PORT]; empty: 127.0.0.1
  uint16_t port = 0;                  // 0: as --listen says, else a free one
  bool quiet = false;
  bool play = false;                  // zlv play: start a player on the one URL
  std::u16string player;              // --player
};

// The containers the paths name: each container as given, and the .zlv files of each folder,
// sorted by name. A folder without any is reported.
std::vector<std::u16string> ContainersToServe(const std::vector<std::u16string>& paths, CConsole& console);

// Returns the exit status: 0 once stopped (Ctrl+C, or the player's exit for play), 1 when
// nothing could be served or the address cannot be listened on, 2 for a bad --listen.
// The password is wiped as soon as every container has been tried; the readers' data keys are
// wiped when serving stops.
int RunServe(const ServeRequest& request, std::u16string* password, CConsole& console);
