/*
 * Builds the playlist text in memory; titles are cleaned in a copy, links go in as given.
 */
#include "app/play/playlist.h"

std::string M3uPlaylist(const std::vector<PlaylistEntry>& entries) {
  std::string text = "#EXTM3U\r\n";
  for (const PlaylistEntry& entry : entries) {
    std::string title = entry.title;
    for (char& c : title)
      if (c == '\r' || c == '\n') c = ' ';
    // The -1 is extended M3U's mark for an unknown length.
    text += "#EXTINF:-1," + title + "\r\n" + entry.link + "\r\n";
  }
  return text;
}
