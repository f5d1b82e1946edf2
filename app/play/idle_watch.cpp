/*
 * Stopping needs the player's exit and then a quiet spell: with 30000 ms of idle time, an exit at
 * 5000 and a last request at 12000, it is due from 42000 on.
 */
#include "app/play/idle_watch.h"

void CIdleWatch::Activity(int64_t nowMs) {
  if (nowMs > m_lastActivity) m_lastActivity = nowMs;
}

void CIdleWatch::PlayerExited(int64_t nowMs) {
  if (m_playerExited) return;
  m_playerExited = true;
  m_exitTime = nowMs;
}

bool CIdleWatch::ShouldStop(int64_t nowMs) const {
  if (!m_playerExited) return false;
  int64_t quietSince = m_lastActivity > m_exitTime ? m_lastActivity : m_exitTime;
  return nowMs - quietSince >= m_idleMs;
}
