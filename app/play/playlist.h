#pragma once
// The playlist zelvor.exe play gives a player for several containers: extended M3U in UTF-8,
// one entry per container in the selection's order, its name as the title and its link.
#include <string>
#include <vector>

struct PlaylistEntry {
  std::string title;  // UTF-8
  std::string link;
};

// Line ends in a title would start a new entry: they become blanks.
std::string M3uPlaylist(const std::vector<PlaylistEntry>& entries);
