#pragma once
// When zelvor.exe play stops serving on its own: once the player it started has exited and no
// request has come for the idle time. A player that hands the link to a copy of itself already
// running exits at once, so its exit alone ends nothing: the time counts from the later of the
// exit and the last request, and an open connection is a request still coming. A player whose
// end cannot be seen (the browser) never ends the serving; the window's 停止 does. Times are
// milliseconds of any steady clock.
#include <cstdint>

class CIdleWatch {
 public:
  CIdleWatch(int64_t idleMs, int64_t startMs) : m_idleMs(idleMs), m_lastActivity(startMs) {}

  // A request came, or a connection is open.
  void Activity(int64_t nowMs);
  // The started player has ended; later calls change nothing.
  void PlayerExited(int64_t nowMs);
  bool ShouldStop(int64_t nowMs) const;

 private:
  int64_t m_idleMs;
  int64_t m_lastActivity;
  bool m_playerExited = false;
  int64_t m_exitTime = 0;
};
