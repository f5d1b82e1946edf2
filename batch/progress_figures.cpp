#include "batch/progress_figures.h"

#include <cstdio>

namespace {

constexpr uint64_t kSmallTotalLimit = uint64_t{1} << 32;

std::u16string AsciiToUtf16(const char* text) {
  std::u16string out;
  for (; *text; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

}  // namespace

int Percent(uint64_t done, uint64_t total) {
  // Nothing left to do reads as complete; this also covers an empty total and a count that ran
  // past its total (an encrypted file's filler, a file that grew after the batch was sized).
  if (done >= total) return 100;
  if (total < kSmallTotalLimit) return static_cast<int>(done * 100 / total);
  return static_cast<int>(done / (total / 100));
}

std::u16string FormatDuration(uint32_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", static_cast<unsigned>(seconds / 3600),
                static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
  return AsciiToUtf16(text);
}

uint32_t RemainingMilliseconds(uint64_t allDone, uint64_t totalBytes, uint32_t elapsed) {
  if (elapsed == 0) return 0;
  uint64_t rate = allDone / elapsed;  // bytes per millisecond
  if (rate == 0 || allDone >= totalBytes) return 0;
  return static_cast<uint32_t>((totalBytes - allDone) / rate);
}

ProgressDisplay ComputeProgress(uint64_t doneBefore, uint64_t fileDone, uint64_t fileTotal, uint64_t totalBytes,
                                uint32_t elapsed, int filePercent, int totalPercent) {
  uint64_t allDone = doneBefore + fileDone;
  ProgressDisplay display;
  display.elapsedText = FormatDuration(elapsed / 1000);
  display.remainingText = FormatDuration(RemainingMilliseconds(allDone, totalBytes, elapsed) / 1000);
  display.filePercent = filePercent != 0 ? filePercent : Percent(fileDone, fileTotal);
  display.totalPercent = totalPercent != 0 ? totalPercent : Percent(allDone, totalBytes);
  return display;
}
