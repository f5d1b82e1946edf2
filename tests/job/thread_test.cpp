/*
 * Checks how a CThread worker answers Start, Pause and Stop: when each call returns, and what the
 * worker does afterwards. Two small jobs supply the Run body, one counting units between
 * check-points and one blocking inside a unit. The test thread posts commands and watches atomic
 * counters that the worker raises, waiting with a time limit for what must happen and a short
 * fixed time for what must not.
 */
#include "job/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/job/wait_until.h"

namespace {

// Counts units of work between check-points; runs until stopped or until unitLimit units.
class CountingJob : public CThread {
 public:
  // Run uses members of this class, so the worker has to end before they are destroyed; a stop in
  // the base destructor would come too late.
  ~CountingJob() override { Stop(); }

  void Run() override {
    runs++;
    workerId = std::this_thread::get_id();
    for (int i = 0; i < unitLimit; ++i) {
      units++;
      if (!CheckCommand()) {
        // Widens the gap between the stop being seen and Run returning, so a Stop that does not
        // wait would find stopped still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a slow unwind
        stopped = true;
        break;
      }
    }
    returned++;
  }

  // Not atomic, so the tests set it before Start; the default is practically endless.
  int unitLimit = 1 << 30;
  std::atomic<int> runs{0}, returned{0};
  std::atomic<long> units{0};
  std::atomic<bool> stopped{false};
  // Also not atomic: it is read only after returned was seen to rise, which happens after this
  // write.
  std::thread::id workerId;
};

bool HoldsStill(const std::atomic<long>& units) {
  long before = units;
  Settle();
  return units == before;
}

bool MovesOn(const std::atomic<long>& units) {
  long before = units;
  return WaitUntil([&] { return units > before; });
}

TEST(WorkerThreadTest, PauseWhileIdleChangesNothing) {
  CountingJob job;
  ASSERT_EQ(job.Create(), 1);
  EXPECT_EQ(job.Pause(), 1);
  Settle();
  EXPECT_EQ(job.runs, 0);
  EXPECT_EQ(job.Start(), 1);
  // The earlier pause must not linger and hold this run.
  EXPECT_TRUE(WaitUntil([&] { return job.units > 0; }));
  EXPECT_EQ(job.runs, 1);
}

TEST(WorkerThreadTest, TwoPausesHoldTheWorkAndOneStartEndsThem) {
  CountingJob job;
  ASSERT_EQ(job.Create(), 1);
  job.Start();
  ASSERT_EQ(job.Pause(), 1);
  EXPECT_TRUE(HoldsStill(job.units));
  ASSERT_EQ(job.Pause(), 1) << "a pause while paused is acknowledged at once";
  EXPECT_TRUE(HoldsStill(job.units));
  ASSERT_EQ(job.Start(), 1);
  EXPECT_TRUE(MovesOn(job.units));
  EXPECT_EQ(job.runs, 1) << "a start while running goes on, it does not call Run again";
}

TEST(WorkerThreadTest, StartWhileRunningIsAcknowledgedAndTheWorkGoesOn) {
  CountingJob job;
  ASSERT_EQ(job.Create(), 1);
  job.Start();
  ASSERT_TRUE(WaitUntil([&] { return job.units > 0; }));
  EXPECT_EQ(job.Start(), 1);
  EXPECT_TRUE(MovesOn(job.units));
  EXPECT_EQ(job.runs, 1);
  EXPECT_EQ(job.returned, 0);
}

// The poster of a stop is released only after Run has returned and the thread has ended.
TEST(WorkerThreadTest, StopEndsRunningOrPausedWorkBeforeItReturns) {
  for (bool pausedFirst : {false, true}) {
    SCOPED_TRACE(pausedFirst ? "paused" : "running");
    CountingJob job;
    ASSERT_EQ(job.Create(), 1);
    job.Start();
    ASSERT_TRUE(WaitUntil([&] { return job.units > 0; }));
    // The worker now waits inside CheckCommand, so the stop has to wake it there and make the call
    // return false.
    if (pausedFirst) job.Pause();
    EXPECT_EQ(job.Stop(), 1);
    EXPECT_TRUE(job.stopped);
    EXPECT_EQ(job.returned, 1);
    EXPECT_EQ(job.m_hThread, nullptr);
    EXPECT_EQ(job.m_hCommandEvent, nullptr);
    EXPECT_EQ(job.m_hReplyEvent, nullptr);
  }
}

TEST(WorkerThreadTest, StopWhileIdleEndsTheThreadAndCreateMakesANewOne) {
  CountingJob job;
  ASSERT_EQ(job.Create(), 1);
  EXPECT_EQ(job.Stop(), 1);
  EXPECT_EQ(job.m_hThread, nullptr);
  EXPECT_EQ(job.runs, 0);
  ASSERT_EQ(job.Create(), 1);
  // The new worker is still idle, so Run sees this limit when Start calls it.
  job.unitLimit = 3;
  job.Start();
  EXPECT_TRUE(WaitUntil([&] { return job.returned == 1; }));
  EXPECT_EQ(job.units, 3);
}

TEST(WorkerThreadTest, CommandsWithoutAWorkerReturnAtOnce) {
  CountingJob job;
  EXPECT_EQ(job.Start(), 1);
  EXPECT_EQ(job.Pause(), 1);
  EXPECT_EQ(job.Stop(), 1);
  EXPECT_EQ(job.runs, 0);
  // A later worker must not find a command that nobody took.
  ASSERT_EQ(job.Create(), 1);
  Settle();
  EXPECT_EQ(job.runs, 0);
  job.Stop();
  EXPECT_EQ(job.Start(), 1) << "after Stop there is no worker again";
  EXPECT_EQ(job.runs, 0);
}

TEST(WorkerThreadTest, RunReturningByItselfLeavesTheWorkerIdleForAnotherStart) {
  CountingJob job;
  job.unitLimit = 5;
  ASSERT_EQ(job.Create(), 1);
  job.Start();
  ASSERT_TRUE(WaitUntil([&] { return job.returned == 1; }));
  std::thread::id firstWorker = job.workerId;
  EXPECT_NE(firstWorker, std::this_thread::get_id());
  job.Pause();  // idle: acknowledged, nothing runs
  job.Start();
  ASSERT_TRUE(WaitUntil([&] { return job.returned == 2; }));
  EXPECT_EQ(job.runs, 2);
  // Two runs of 5 units each; the counters are not reset between runs.
  EXPECT_EQ(job.units, 10);
  EXPECT_EQ(job.workerId, firstWorker);
  EXPECT_FALSE(job.stopped);
}

// A command posted while the worker is inside a unit is acknowledged only at the check-point:
// the unit here waits for a gate that the test opens.
class GatedJob : public CThread {
 public:
  GatedJob() : gate(platform::EventCreate()) {}
  ~GatedJob() override {
    // The worker may be using the gate, so it must end before the gate is closed.
    Stop();
    platform::EventClose(gate);
  }
  void Run() override {
    inUnit = true;
    platform::EventWait(gate);
    inUnit = false;
    CheckCommand();
    // Counted only once CheckCommand has returned, so it stays 0 while a pause holds the worker.
    checkPoints++;
  }
  platform::EventHandle gate;
  std::atomic<bool> inUnit{false};
  std::atomic<int> checkPoints{0};
};

TEST(WorkerThreadTest, PauseDuringAUnitWaitsForTheCheckPoint) {
  GatedJob job;
  ASSERT_EQ(job.Create(), 1);
  job.Start();
  ASSERT_TRUE(WaitUntil([&] { return job.inUnit.load(); }));
  std::atomic<bool> acknowledged{false};
  // Pause blocks until the check-point, so it needs its own thread; this one must stay free to
  // open the gate.
  std::thread poster([&] {
    job.Pause();
    acknowledged = true;
  });
  Settle();
  EXPECT_FALSE(acknowledged) << "acknowledged before the check-point";
  platform::EventSet(job.gate);
  EXPECT_TRUE(WaitUntil([&] { return acknowledged.load(); }));
  poster.join();
  EXPECT_EQ(job.checkPoints, 0) << "the pause holds the worker at the check-point";
  job.Start();
  EXPECT_TRUE(WaitUntil([&] { return job.checkPoints == 1; }));
}

}  // namespace
