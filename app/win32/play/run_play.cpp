#include "app/win32/play/run_play.h"

#include <cstdlib>
#include <memory>

#include "app/play/play_messages.h"
#include "app/play/played_containers.h"
#include "app/win32/play/dialog_play_password.h"
#include "app/win32/play/dialog_playing.h"
#include "app/win32/play/start_player.h"
#include "batch/password_rules.h"
#include "cli/served_containers.h"
#include "gui/win32/message_box.h"
#include "platform/errors.h"
#include "platform/path.h"

namespace {

constexpr int64_t kIdleMs = 30000;

std::u16string FileNameOf(const std::u16string& path) {
  size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// The dot is included: film.mp4 gives .mp4, and a name with no dot gives an empty text.
std::u16string ExtensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::u16string() : platform::Utf8ToUtf16(name.substr(dot));
}

// ZELVOR_PLAY_IDLE_SECONDS shortens the idle time (tests wait seconds, not half a minute); it
// never lengthens it.
int64_t IdleMs() {
  const char* text = std::getenv("ZELVOR_PLAY_IDLE_SECONDS");
  if (text == nullptr) return kIdleMs;
  char* end = nullptr;
  long seconds = std::strtol(text, &end, 10);
  // The whole text must be a number: 5 gives 5000 ms, while 5s stops the parse at the s and keeps
  // 30000.
  if (end == text || *end != '\0' || seconds < 1 || seconds * 1000 > kIdleMs) return kIdleMs;
  return seconds * 1000;
}

// Opens and unlocks each container: the password that opened the one before is tried first,
// then the dialog asks. False when the user cancelled (nothing more is said).
bool UnlockContainers(const std::vector<std::u16string>& paths, CPlayedContainers* played) {
  std::u16string lastPassword;
  for (const std::u16string& path : paths) {
    auto reader = std::make_unique<CContainerReader>();
    if (!reader->Open(path.c_str())) {
      ShowMessageBox(nullptr, OpenFailureText(path, platform::LastErrorCode()), MB_OK | MB_ICONERROR);
      // One container that fails to open does not end the run; the others are still tried.
      continue;
    }
    // CheckPassword is also what unlocks the reader, so when the last password fits, no dialog is
    // needed.
    if (lastPassword.empty() || !reader->CheckPassword(lastPassword.c_str())) {
      CContainerReader& opened = *reader;
      auto opens = [&](const std::u16string& password) {
        if (!opened.CheckPassword(password.c_str())) return false;
        // The accepted password is kept for the next container; the older one is wiped first, not
        // just overwritten.
        WipePassword(&lastPassword);
        lastPassword = password;
        return true;
      };
      CDialogPlayPassword dialog(nullptr, FileNameOf(path), opens);
      if (dialog.DoModal() != IDOK) {
        // Cancelling gives up the whole selection, including containers already unlocked, which
        // RunPlay then closes.
        WipePassword(&lastPassword);
        return false;
      }
    }
    played->Add(path, std::move(reader));
  }
  WipePassword(&lastPassword);
  return true;
}

std::vector<std::u16string> PlayerExtensions(const CPlayedContainers& played) {
  // With several containers the player gets the playlist, so its extension comes first. Name(0)
  // needs at least one container, which RunPlay checks before Serve.
  if (played.HasPlaylist()) return {u".m3u", ExtensionOf(played.Name(0))};
  return {ExtensionOf(played.Name(0))};
}

std::u16string PlayerNote(const StartedPlayer& player) {
  if (!player.started) return kNoPlayer;
  if (player.browser) return kBrowserStarted;
  return kPlayerStarted + FileNameOf(player.program) + u"\r\n" + kStopNote;
}

void Serve(CPlayedContainers& played) {
  std::string token;
  if (!NewAccessToken(&token)) {
    ShowMessageBox(nullptr, kNothingToPlay, MB_OK | MB_ICONERROR);
    return;
  }
  ServedSite site = played.Site(token);
  CHttpServer server;
  std::string error;
  // Port 0 lets the system pick a free port; server.Port() then tells which.
  if (!server.Start(site, "127.0.0.1", 0, played, ServerLimits(), &error)) {
    ShowMessageBox(nullptr, kCannotListen + platform::Utf8ToUtf16(error), MB_OK | MB_ICONERROR);
    return;
  }
  // Must come before the links are made, as they use the port stored here.
  played.SetPort(server.Port());
  std::u16string link = platform::Utf8ToUtf16(played.PlayerLink());
  StartedPlayer player =
      StartPlayer(PlayerExtensions(played), link, platform::Utf8ToUtf16(played.Link(std::string::npos)));
  CDialogPlaying::Serving serving;
  serving.server = &server;
  serving.played = &played;
  serving.player = player.process;
  serving.link = link;
  serving.note = PlayerNote(player);
  serving.idleMs = IdleMs();
  CDialogPlaying(serving).DoModal();
  // Stopped before returning, since RunPlay then closes the readers the server reads from.
  server.Stop();
  if (player.process != nullptr) CloseHandle(player.process);
}

}  // namespace

void RunPlay(const std::vector<std::u16string>& containers) {
  CPlayedContainers played;
  // Each container that did not open has been reported on its own already.
  if (containers.empty())
    ShowMessageBox(nullptr, kNothingToPlay, MB_OK | MB_ICONERROR);
  else if (UnlockContainers(containers, &played) && played.Count() > 0)
    Serve(played);
  played.Close();
}
