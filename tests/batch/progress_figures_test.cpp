#include <gtest/gtest.h>

#include <cstdint>

#include "batch/progress_figures.h"

namespace {

TEST(ProgressFiguresTest, Percent) {
  struct Case {
    uint64_t done, total;
    int percent;
  } cases[] = {
      {1, 3, 33},
      {2500000000ull, 5000000000ull, 50},
      {4999999999ull, 5000000000ull, 99},
      {5000000000ull, 5000000000ull, 100},
      {0, 5000000000ull, 0},
      {uint64_t{1} << 31, uint64_t{1} << 32, 50},        // first total of the second formula
      {0xFFFFFFFEull, 0xFFFFFFFFull, 99},                // done * 100 still fits in 64 bits
      {0, 0, 100},                                       // nothing to do: complete
      {16, 10, 100},                                     // an encrypted file's filler runs past
      {UINT64_MAX, 7, 100},
  };
  for (const auto& c : cases) EXPECT_EQ(Percent(c.done, c.total), c.percent) << c.done << " of " << c.total;
}

TEST(ProgressFiguresTest, FormatDuration) {
  EXPECT_EQ(FormatDuration(0), u"00:00:00");
  EXPECT_EQ(FormatDuration(59), u"00:00:59");
  EXPECT_EQ(FormatDuration(3725), u"01:02:05");
  EXPECT_EQ(FormatDuration(100 * 3600), u"100:00:00");
  EXPECT_EQ(FormatDuration(UINT32_MAX), u"1193046:28:15");
}

TEST(ProgressFiguresTest, RemainingTime) {
  EXPECT_EQ(RemainingMilliseconds(1000, 5000, 0), 0u);        // no time measured yet
  EXPECT_EQ(RemainingMilliseconds(999, 5000, 1000), 0u);      // fewer bytes than milliseconds
  EXPECT_EQ(RemainingMilliseconds(1000, 5000, 10), 40u);      // 100 bytes/ms, 4000 bytes left
  EXPECT_EQ(RemainingMilliseconds(1050, 5000, 10), 37u);      // rate and result truncate
  EXPECT_EQ(RemainingMilliseconds(6000, 5000, 10), 0u);       // past the total: nothing left
  // 2^33 ms at one byte per millisecond keeps the low 32 bits, as the clock does.
  EXPECT_EQ(RemainingMilliseconds(1000, 1000 + (uint64_t{1} << 33) + 5, 1000), 5u);
}

TEST(ProgressFiguresTest, ClockStandsStillWhilePausedAndSurvivesTheWrap) {
  CProgressClock clock;
  uint32_t start = 0xFFFFF000u;  // the tick count wraps during this batch
  clock.Start(start);
  EXPECT_EQ(clock.Elapsed(start + 999), 999u);
  clock.Pause(start + 5000);
  clock.Resume(start + 5000 + 10000);  // ten seconds paused
  EXPECT_EQ(clock.Elapsed(start + 15000), 5000u);
  EXPECT_EQ(clock.Elapsed(start + 17000), 7000u);
}

TEST(ProgressFiguresTest, OneRefresh) {
  // 3 MB of 10 MB done in 3 seconds: 7 seconds left.
  ProgressDisplay shown = ComputeProgress(2000000, 1000000, 4000000, 10000000, 3000);
  EXPECT_EQ(shown.filePercent, 25);
  EXPECT_EQ(shown.totalPercent, 30);
  EXPECT_EQ(shown.elapsedText, u"00:00:03");
  EXPECT_EQ(shown.remainingText, u"00:00:07");
  // A collected file shows 100 on its bar while the total is computed.
  shown = ComputeProgress(6000000, 0, 4000000, 10000000, 999, 100);
  EXPECT_EQ(shown.filePercent, 100);
  EXPECT_EQ(shown.totalPercent, 60);
  EXPECT_EQ(shown.elapsedText, u"00:00:00");
  // An empty file in a batch of empty files: nothing to do is complete.
  shown = ComputeProgress(0, 0, 0, 0, 10);
  EXPECT_EQ(shown.filePercent, 100);
  EXPECT_EQ(shown.totalPercent, 100);
  EXPECT_EQ(shown.remainingText, u"00:00:00");
}

}  // namespace
