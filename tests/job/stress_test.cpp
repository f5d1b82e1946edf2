// Commands at random moments, many times over: no hang, no lost or doubled acknowledgement,
// no run entered twice, and every file either finished right or reported as stopped. Meant to
// be run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "job/encrypt_file_process.h"
#include "job/thread.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "tests/job/file_job_fixture.h"

namespace {

using namespace platform;

void PauseAMoment(std::mt19937& random) {
  std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
}

// Runs a random number of short units, so that Run sometimes returns by itself.
class ShortRunsJob : public CThread {
 public:
  ~ShortRunsJob() override { Stop(); }
  void Run() override {
    if (inRun.fetch_add(1) != 0) overlapped = true;
    int unitCount = static_cast<int>(nextLength.load());
    for (int i = 0; i < unitCount && CheckCommand(); ++i) units++;
    inRun--;
  }
  std::atomic<int> inRun{0};
  std::atomic<bool> overlapped{false};
  std::atomic<long> units{0};
  std::atomic<uint32_t> nextLength{0};
};

TEST(StressTest, WorkerTakesCommandsAtRandomMoments) {
  std::mt19937 random(20240601);
  ShortRunsJob job;
  ASSERT_EQ(job.Create(), 1);
  for (int i = 0; i < 3000; ++i) {
    job.nextLength = random() % 200;
    switch (random() % 8) {
      case 0: case 1: case 2: job.Start(); break;
      case 3: case 4: {
        job.Pause();
        long units = job.units;
        if (i % 64 == 0) {  // paused or idle: nothing moves until the next command
          PauseAMoment(random);
          ASSERT_EQ(job.units, units);
        }
        break;
      }
      case 5:
        job.Stop();
        ASSERT_EQ(job.inRun, 0) << "Stop returned before Run did";
        ASSERT_EQ(job.m_hThread, nullptr);
        ASSERT_EQ(job.Create(), 1);
        break;
      default: PauseAMoment(random); break;
    }
  }
  job.Stop();
  EXPECT_FALSE(job.overlapped);
}

class FileJobStressTest : public FileJobTest {
 protected:
  // Starts the prepared job, then pauses, continues and (when mayStop) stops it at random moments
  // until the run has ended. True when it was stopped.
  bool Harass(std::mt19937& random, bool mayStop) {
    job.Start();
    bool paused = false;
    while (job.m_running == 1 || (!paused && job.m_done != job.m_total && job.m_lastError == 0)) {
      PauseAMoment(random);
      unsigned move = random() % 10;
      if (move < 4) {
        paused = true;
        job.Pause();
      } else if (move < 8) {
        paused = false;
        job.Start();
      } else if (mayStop && move == 8) {
        job.Stop();
        return true;
      }
    }
    return false;
  }

  // The run has ended by itself: it must have finished, with nothing to report.
  void ExpectFinished() {
    EXPECT_EQ(job.m_running, 0u);
    EXPECT_EQ(job.m_lastError, 0u);
    EXPECT_EQ(job.m_done, job.m_total);
  }

  void ExpectStopped() {
    EXPECT_EQ(job.m_running, 0u);
    EXPECT_EQ(job.m_hThread, nullptr);
    EXPECT_TRUE(job.m_lastError == kErrorCancelled || (job.m_lastError == 0 && job.m_done == job.m_total))
        << "stopped with " << job.m_lastError;
  }
};

TEST_F(FileJobStressTest, FileJobTakesCommandsAtRandomMoments) {
  std::mt19937 random(77);
  std::string plain = test_support::PatternBytes(4 << 20, 5);  // long enough to be stopped at AES-instruction speed
  std::u16string source = scratch.File(u"s.bin"), container = scratch.File(u"s.bin.zlv"),
                 output = scratch.File(u"o.bin");
  ASSERT_TRUE(test_support::WriteBytes(source, plain));
  int finished = 0, stopped = 0;
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(Prepare(true, source, container), 1);
    bool mayStop = i % 2 == 0;  // half the runs must finish, whatever the cipher's speed
    bool encryptStopped = Harass(random, mayStop);
    encryptStopped ? ExpectStopped() : ExpectFinished();
    job.Stop();
    job.CloseFiles();
    if (!encryptStopped) {
      ASSERT_EQ(Prepare(false, container, output), 1);
      bool decryptStopped = Harass(random, mayStop);
      decryptStopped ? ExpectStopped() : ExpectFinished();
      job.Stop();
      job.CloseFiles();
      stopped += decryptStopped;
      if (!decryptStopped) {
        ASSERT_TRUE(SameBytes(test_support::ReadBytes(output), plain));
        ++finished;
      }
      DeleteFileAt(output);
    }
    stopped += encryptStopped;
    DeleteFileAt(container);
  }
  EXPECT_GT(finished, 0);
  EXPECT_GT(stopped, 0);
}

}  // namespace
