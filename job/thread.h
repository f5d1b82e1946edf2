#pragma once
// CThread: work that runs on one worker thread, steered by acknowledged commands.
//
// The worker sits idle until a command arrives. Run (1) calls the work routine, which calls
// CheckCommand between units of work; there pause (2) holds it until the next command and
// stop (3) makes it unwind. Every command is acknowledged and the poster blocks until then:
//
//   state    command  acknowledged          next
//   idle     1        at once               running (Run called)
//   idle     2        at once               idle
//   idle     3        at once               ended
//   running  1        next check-point      running
//   running  2        next check-point      paused
//   running  3        after Run returned    ended
//   paused   1        at once               running
//   paused   2        at once               paused
//   paused   3        after Run returned    ended
//   running  Run returns by itself          idle
//
// One thread posts commands. A derived class whose Run uses its own members must call Stop in
// its own destructor, so that the worker has ended before those members go.
#include <atomic>
#include <cstdint>

#include "platform/event.h"
#include "platform/thread.h"

class CThread {
 public:
  enum Command : int32_t { CMD_RUN = 1, CMD_PAUSE = 2, CMD_STOP = 3 };

  CThread();
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Makes whatever of the two events and the worker is missing; 1 when all three exist.
  virtual int32_t Create();
  // Releases the command event, the reply event and the thread handle.
  virtual int32_t Close();
  virtual int32_t Start();
  virtual int32_t Pause();
  // Ends the worker: returns once the thread has ended and the handles are released.
  virtual int32_t Stop();
  virtual void Run() = 0;

  platform::ThreadHandle m_hThread;
  platform::EventHandle m_hReplyEvent;
  platform::EventHandle m_hCommandEvent;
  // Ordered by the events; atomic so that the re-read at a check-point is well defined.
  std::atomic<int32_t> m_command;
  std::atomic<int32_t> m_reply;
  // Raised by a post before its signal and lowered by the worker when it takes the signal, before
  // it replies: a check-point with nothing posted then costs no system call (under Wine every
  // test of an event is a request to the Wine server, and a check-point comes every buffer).
  std::atomic<bool> m_posted;

 protected:
  // Posts code and waits for its acknowledgement; returns at once when there is no worker.
  int32_t PostCommand(int32_t code);
  void Reply(int32_t value);
  // The check-point for Run: nonzero to go on, 0 to stop. Blocks while paused.
  int32_t CheckCommand();
  static uint32_t ThreadProc(void* parameter);
};
