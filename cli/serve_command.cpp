/*
 * Turns paths into a list of containers and serves them over HTTP until an interrupt or, for play,
 * the player's exit. RunServe settles the address first, unlocks the containers through the mount
 * table, wipes the password, and then starts the server, prints the links and starts a player if
 * asked. The served object refers to the table's files and the server is handed the served object,
 * so the three are declared in that order and destroyed in reverse.
 */
#include "cli/serve_command.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "batch/password_rules.h"
#include "cli/mount_table.h"
#include "cli/player_choice.h"
#include "cli/player_process.h"
#include "cli/served_containers.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "serve/listen_address.h"
#include "serve/url_text.h"

using namespace platform;

namespace {

// Only ASCII letters are folded, so "A.ZLV" passes, and so does a name that is just ".zlv".
bool EndsWithZlv(const std::u16string& name) {
  if (name.size() < 4) return false;
  std::u16string end = name.substr(name.size() - 4);
  for (auto& c : end)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return end == u".zlv";
}

bool ResolveAddress(const ServeRequest& request, ListenAddress* address, CConsole& console) {
  if (!request.listen.empty() && !ParseListenAddress(Utf16ToUtf8(request.listen), address)) {
    Report(console, Format(Message::kBadListen, {request.listen}));
    return false;
  }
  // A port from both places is refused even when the two agree: 8080 in the listen text and 8080
  // in request.port still fails.
  if (request.port != 0 && address->port != 0) {
    Report(console, Text(Message::kTwoPorts));
    return false;
  }
  if (request.port != 0) address->port = request.port;
  return true;
}

// The port is a separate argument because address.port may be 0, while the server knows the port
// it really got.
std::u16string ShownAddress(const ListenAddress& address, uint16_t port) {
  return Utf8ToUtf16(UrlHost(address.host) + ":" + std::to_string(port));
}

// The links go to standard output, one a line, the index page last; the notes to standard error.
std::u16string PrintLinks(const ServedSite& site, const ListenAddress& address, uint16_t port, bool quiet,
                          CConsole& console) {
  std::string shownHost = IsAnyAddress(address.host) ? "127.0.0.1" : UrlHost(address.host);
  std::string base = "http://" + shownHost + ":" + std::to_string(port) + "/" + site.token + "/";
  for (const auto& file : site.files) console.Output(Utf8ToUtf16(base + PercentEncode(file.name)));
  console.Output(Utf8ToUtf16(base));
  std::u16string where = ShownAddress(address, port);
  // The two notes about an address open to other machines are printed even when quiet.
  if (!IsLoopback(address.host)) Report(console, Format(Message::kServingOpen, {where}));
  if (IsAnyAddress(address.host)) Report(console, Format(Message::kServingAnyAddress, {u"127.0.0.1"}));
  if (!quiet) Report(console, Text(Message::kServeIndexNote));
  if (!quiet && IsLoopback(address.host)) Report(console, Format(Message::kServingHere, {where}));
  // The player gets the first file's link, or the index page when there are no files.
  return Utf8ToUtf16(base + (site.files.empty() ? std::string() : PercentEncode(site.files[0].name)));
}

// An interrupt sets a flag and wakes nobody, so it is polled ten times a second. Without play the
// player was not started and is not asked.
void WaitForStop(CPlayerProcess* player, bool play, CConsole& console) {
  while (!console.Interrupted() && !(play && player->Exited()))
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// An unset variable reads as empty text, since a string cannot be built from a null pointer.
std::u16string EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? Utf8ToUtf16(value) : std::u16string();
}

// The dot is kept and the last one counts: "a.tar.gz" gives ".gz".
std::u16string ExtensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::u16string() : Utf8ToUtf16(name.substr(dot));
}

bool StartPlayer(const ServeRequest& request, const std::u16string& url, const std::string& name,
                 CPlayerProcess* player, CConsole& console) {
  PlayerChoice choice = ChoosePlayer(request.player, EnvironmentText("ZLV_PLAYER"), ProgramInstalled);
  std::u16string reason;
  if (!player->Start(choice.words, url, ExtensionOf(name), &reason)) {
    Report(console, Format(Message::kPlayerFailed, {reason}));
    if (choice.opener) Hint(console, Text(Message::kNoPlayerHint));
    return false;
  }
  if (!request.quiet)
    Report(console, Format(player->HandedOver() ? Message::kPlayingOpener : Message::kPlaying, {player->Name()}));
  return true;
}

}  // namespace

std::vector<std::u16string> ContainersToServe(const std::vector<std::u16string>& paths, CConsole& console) {
  std::vector<std::u16string> containers;
  for (const auto& path : paths) {
    std::vector<std::u16string> names;
    // A folder that cannot be listed goes on as if it were a container, like a path that is no
    // folder, and is left to the mount table to try.
    if (!IsFolder(path) || !ListFolder(path, &names)) {
      containers.push_back(path);
      continue;
    }
    // The order is by UTF-16 code unit, so "B.zlv" comes before "a.zlv".
    std::sort(names.begin(), names.end());
    size_t before = containers.size();
    for (const auto& name : names) {
      std::u16string full = path + kPathSeparator + name;
      if (EndsWithZlv(name) && !IsFolder(full)) containers.push_back(full);
    }
    if (containers.size() == before) Report(console, path, Text(Message::kNoContainersInFolder));
  }
  return containers;
}

int RunServe(const ServeRequest& request, std::u16string* password, CConsole& console) {
  ListenAddress address;
  if (!ResolveAddress(request, &address, console)) {
    WipePassword(password);
    return 2;
  }
  CMountTable table(Message::kNotServed);
  bool built = table.Build(request.containers, *password, console);
  // Wiped before the result is looked at, so that success and failure both pass through here.
  WipePassword(password);
  if (!built) {
    Report(console, Text(console.Interrupted() ? Message::kInterrupted : Message::kCancelled));
    // 130 is the shell's convention for a run ended by Ctrl+C: 128 plus signal 2.
    return console.Interrupted() ? 130 : 1;
  }
  std::string token;
  // Past this check there is at least one file, which the site.files[0] below relies on.
  if (table.Files().empty() || !NewAccessToken(&token)) {
    Report(console, Text(Message::kNothingToServe));
    return 1;
  }
  CServedContainers served(table.Files());
  ServedSite site = served.Site(token);
  CHttpServer server;
  std::string error;
  if (!server.Start(site, address.host, address.port, served, ServerLimits(), &error)) {
    Report(console, Format(Message::kCannotListen, {ShownAddress(address, address.port), Utf8ToUtf16(error)}));
    return 1;
  }
  // Must follow Start: with address.port 0 the real port is known only once the server listens.
  std::u16string firstUrl = PrintLinks(site, address, server.Port(), request.quiet, console);
  CPlayerProcess player;
  if (request.play && !StartPlayer(request, firstUrl, site.files[0].name, &player, console)) return 1;
  WaitForStop(&player, request.play, console);
  server.Stop();
  if (!request.quiet) Report(console, Text(Message::kServeStopped));
  return 0;
}
