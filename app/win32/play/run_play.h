#pragma once
// zelvor.exe play: asks each container's password, serves the containers on 127.0.0.1 through
// the HTTP server core under a fresh token, starts the player and shows the serving window
// until it ends; then stops serving and wipes the keys. Errors are message boxes.
#include <string>
#include <vector>

void RunPlay(const std::vector<std::u16string>& containers);
