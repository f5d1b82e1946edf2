/*
 * Checks the platform's events alone, then uses them to steer threads. EventPair carries both
 * directions of an exchange: the test sets ping and waits on pong, while the thread waits on ping
 * and sets pong. The pair lives on the test's stack, so a thread may use it only while the test is
 * still in scope.
 */
#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/thread.h"

namespace {

using namespace platform;

struct EventPair {
  EventPair() : ping(EventCreate()), pong(EventCreate()) {}
  ~EventPair() {
    EventClose(ping);
    EventClose(pong);
  }
  EventHandle ping, pong;
  std::atomic<int> rounds{0};
};

TEST(EventTest, IsAutoResetAndKeepsNoCount) {
  EventHandle event = EventCreate();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(EventTest(event), 0) << "a new event is not signalled";
  ASSERT_EQ(EventSet(event), 1);
  ASSERT_EQ(EventSet(event), 1);
  EXPECT_EQ(EventTest(event), 1) << "the test takes the signal";
  EXPECT_EQ(EventTest(event), 0) << "two sets leave one signal, not two";
  ASSERT_EQ(EventSet(event), 1);
  EXPECT_EQ(EventWait(event), 1);
  EXPECT_EQ(EventTest(event), 0) << "the wait took the signal";
  EventClose(event);
}

TEST(EventTest, NullEventFailsAtOnce) {
  EXPECT_EQ(EventSet(nullptr), 0);
  EXPECT_EQ(EventWait(nullptr), 0);
  EXPECT_EQ(EventTest(nullptr), 0);
}

// Each set must wake exactly the one waiter that needs it: a lost or doubled wake-up either
// hangs the exchange or lets a round overtake the other thread.
uint32_t Answer(void* parameter) {
  auto* pair = static_cast<EventPair*>(parameter);
  for (int i = 0; i < 2000; ++i) {
    EventWait(pair->ping);
    pair->rounds++;
    EventSet(pair->pong);
  }
  return 0;
}

TEST(EventTest, TwoThreadsTakeTurnsThroughEvents) {
  EventPair pair;
  ThreadHandle thread = ThreadStart(&Answer, &pair);
  ASSERT_NE(thread, nullptr);
  for (int i = 0; i < 2000; ++i) {
    EventSet(pair.ping);
    EventWait(pair.pong);
    // Reading rounds after pong is what makes the value exact: the increment came before pong was
    // set, and the next one needs another ping.
    ASSERT_EQ(pair.rounds, i + 1);
  }
  // Answer must have returned before pair goes out of scope, because its destructor closes the
  // events Answer uses.
  EXPECT_EQ(ThreadWait(thread), 1);
  ThreadClose(thread);
}

uint32_t Record(void* parameter) {
  static_cast<std::atomic<int>*>(parameter)->store(42);
  return 0;
}

TEST(PlatformThreadTest, WaitReturnsOnceTheEntryHasRunAndAgainAtOnce) {
  std::atomic<int> value{0};
  ThreadHandle thread = ThreadStart(&Record, &value);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(ThreadWait(thread), 1);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(ThreadWait(thread), 1) << "a thread that has ended can be waited on again";
  ThreadClose(thread);
}

TEST(PlatformThreadTest, ClosingWithoutWaitingLeavesTheThreadRunning) {
  EventPair pair;
  ThreadHandle thread = ThreadStart(
      [](void* parameter) -> uint32_t {
        auto* events = static_cast<EventPair*>(parameter);
        EventWait(events->ping);
        EventSet(events->pong);
        return 0;
      },
      &pair);
  ASSERT_NE(thread, nullptr);
  // The thread cannot have finished yet, as nobody has set ping: the handle is closed on a live
  // thread.
  ThreadClose(thread);
  EventSet(pair.ping);
  // Only the thread sets pong, so this answer shows that it ran on after its handle was closed.
  EXPECT_EQ(EventWait(pair.pong), 1);
}

}  // namespace
