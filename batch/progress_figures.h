#pragma once
// The figures a batch shows: percentages, elapsed and remaining time, and the clock that
// stands still while the batch is paused or between files.
#include <cstdint>
#include <string>

struct ProgressDisplay {
  int filePercent = 0;
  int totalPercent = 0;
  std::u16string elapsedText;    // "hh:mm:ss", hours not limited to two digits
  std::u16string remainingText;
};

// done of total in percent. Nothing left to do (a total of zero, or done at or past the total)
// shows as 100, so the figure never runs past the bar.
int Percent(uint64_t done, uint64_t total);
std::u16string FormatDuration(uint32_t seconds);
// Milliseconds still needed at the rate so far (bytes per millisecond), 32-bit as the clock is;
// 0 before anything measurable was done and once nothing is left.
uint32_t RemainingMilliseconds(uint64_t allDone, uint64_t totalBytes, uint32_t elapsed);

// Ticks are the system's 32-bit millisecond count; a wrap between two readings is harmless.
class CProgressClock {
 public:
  void Start(uint32_t now) { m_startTick = now; }
  void Pause(uint32_t now) { m_pauseTick = now; }
  void Resume(uint32_t now) { m_startTick += now - m_pauseTick; }
  uint32_t Elapsed(uint32_t now) const { return now - m_startTick; }

 private:
  uint32_t m_startTick = 0;
  uint32_t m_pauseTick = 0;
};

// Everything one refresh shows. A percentage given as 0 is computed; another value is shown
// as it is (the file bar shows 100 when a file is collected).
ProgressDisplay ComputeProgress(uint64_t doneBefore, uint64_t fileDone, uint64_t fileTotal, uint64_t totalBytes,
                                uint32_t elapsed, int filePercent = 0, int totalPercent = 0);
