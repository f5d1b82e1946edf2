#include "job/thread.h"

using namespace platform;

CThread::CThread()
    : m_hThread(nullptr), m_hReplyEvent(nullptr), m_hCommandEvent(nullptr), m_command(0), m_reply(0),
      m_posted(false) {}

CThread::~CThread() {
  if (m_hThread) Stop();
  Close();
}

int32_t CThread::Create() {
  if (!m_hCommandEvent) m_hCommandEvent = EventCreate();
  if (!m_hReplyEvent) m_hReplyEvent = EventCreate();
  // A worker without both events could never take a command.
  if (!m_hCommandEvent || !m_hReplyEvent) return 0;
  if (!m_hThread) m_hThread = ThreadStart(&CThread::ThreadProc, this);
  return m_hThread ? 1 : 0;
}

int32_t CThread::Close() {
  EventClose(m_hCommandEvent);
  m_hCommandEvent = nullptr;
  EventClose(m_hReplyEvent);
  m_hReplyEvent = nullptr;
  ThreadClose(m_hThread);
  m_hThread = nullptr;
  return 1;
}

int32_t CThread::Start() { return PostCommand(CMD_RUN); }

int32_t CThread::Pause() { return PostCommand(CMD_PAUSE); }

int32_t CThread::Stop() {
  PostCommand(CMD_STOP);
  if (m_hThread) {
    ThreadWait(m_hThread);
    Close();
  }
  return 1;
}

// Without a worker nobody would take the command: leave no signal behind for a later one.
int32_t CThread::PostCommand(int32_t code) {
  if (!m_hThread) return 1;
  m_command = code;
  m_posted = true;
  if (EventSet(m_hCommandEvent)) EventWait(m_hReplyEvent);
  return 1;
}

void CThread::Reply(int32_t value) {
  m_reply = value;
  EventSet(m_hReplyEvent);
}

// A stop is not acknowledged here: the command event is set again so that ThreadProc takes the
// same stop once Run has unwound, and its poster is released only then.
int32_t CThread::CheckCommand() {
  if (!m_posted || !EventTest(m_hCommandEvent)) return 1;
  for (;;) {
    m_posted = false;
    switch (m_command) {
      case CMD_PAUSE:
        Reply(0);
        EventWait(m_hCommandEvent);
        break;
      case CMD_RUN:
        Reply(0);
        return 1;
      case CMD_STOP:
        m_posted = true;
        EventSet(m_hCommandEvent);
        return 0;
      default:
        break;  // only 1, 2 and 3 are posted
    }
  }
}

uint32_t CThread::ThreadProc(void* parameter) {
  auto* self = static_cast<CThread*>(parameter);
  for (;;) {
    if (!EventWait(self->m_hCommandEvent)) return 0;
    self->m_posted = false;
    int32_t code = self->m_command;
    self->m_command = 0;
    self->Reply(0);
    if (code == CMD_RUN) self->Run();
    if (code == CMD_STOP) return 0;
  }
}
