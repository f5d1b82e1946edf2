/*
 * Shows what is being served and decides when to stop. A timer compares the connection and read
 * counters with those of the last look, feeds the idle watch and ends the dialog when the watch
 * says so; the stop button ends it at once. The server, the containers and the player handle
 * belong to the caller and must outlive the dialog.
 */
#include "app/win32/play/dialog_playing.h"

#include <cstring>

#include "app/play/play_messages.h"
#include "app/play/played_containers.h"
#include "app/resources/play_resource.h"
#include "platform/path.h"
#include "serve/http_server.h"

namespace {
constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchMs = 250;
}  // namespace

// The watch starts on the same clock that OnTimer reads, since the two times are compared.
CDialogPlaying::CDialogPlaying(const Serving& serving)
    : CDialog(IDD_PLAYING, nullptr), m_serving(serving), m_idle(serving.idleMs, GetTickCount64()) {}

BOOL CDialogPlaying::OnInitDialog() {
  SetTitle(kPlayingTitle);
  for (size_t i = 0; i < m_serving.played->Count(); ++i) {
    std::u16string name = platform::Utf8ToUtf16(m_serving.played->Name(i));
    SendDlgItemMessageW(Handle(), IDC_PLAY_NAMES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name)));
  }
  SetItemText(IDC_PLAY_LINK, m_serving.link);
  SetItemText(IDC_PLAY_NOTE, m_serving.note);
  SetTimer(Handle(), kWatchTimer, kWatchMs, nullptr);
  SetFocus(Item(IDC_PLAY_STOP));
  return FALSE;
}

bool CDialogPlaying::OnCommand(int id, int code, HWND) {
  if (id == IDC_PLAY_STOP) {
    EndDialog(IDC_PLAY_STOP);
    return true;
  }
  if (id == IDC_PLAY_COPY) {
    CopyLink();
    return true;
  }
  return false;
}

// Requests still coming: a connection taken or open since the last look, or bytes read.
bool CDialogPlaying::OnTimer(UINT_PTR id) {
  if (id != kWatchTimer) return false;
  const int64_t now = static_cast<int64_t>(GetTickCount64());
  uint64_t accepted = m_serving.server->AcceptedConnections();
  uint64_t reads = m_serving.played->Reads();
  // The counters catch a connection that came and went between two looks; the open count catches a
  // long one that reads nothing meanwhile.
  if (accepted != m_seenAccepted || reads != m_seenReads || m_serving.server->OpenConnections() > 0)
    m_idle.Activity(now);
  m_seenAccepted = accepted;
  m_seenReads = reads;
  // A wait of 0 ms only asks whether the player has ended. An ended process stays signalled, and
  // the watch ignores the repeated reports.
  if (m_serving.player != nullptr && WaitForSingleObject(m_serving.player, 0) == WAIT_OBJECT_0)
    m_idle.PlayerExited(now);
  if (m_idle.ShouldStop(now)) {
    KillTimer(Handle(), kWatchTimer);
    EndDialog(IDCANCEL);
  }
  return true;
}

void CDialogPlaying::CopyLink() {
  if (!OpenClipboard(Handle())) return;
  EmptyClipboard();
  // CF_UNICODETEXT ends with a NUL, hence the + 1.
  size_t bytes = (m_serving.link.size() + 1) * sizeof(char16_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  void* content = block != nullptr ? GlobalLock(block) : nullptr;
  if (content != nullptr) {
    std::memcpy(content, m_serving.link.c_str(), bytes);
    GlobalUnlock(block);
    // On success the system owns the block; only a refused one is freed here.
    if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) GlobalFree(block);
  } else if (block != nullptr) {
    GlobalFree(block);
  }
  CloseClipboard();
}
