#pragma once
// The one-line progress display of a batch on the terminal, from the same figures the progress
// dialog shows, and the width of text on a terminal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "batch/progress_figures.h"

// Bytes per second over elapsed milliseconds; 0 before the first millisecond.
uint64_t BytesPerSecond(uint64_t bytes, uint32_t elapsedMs);
// "0 B/s", "512 B/s", "12.5 KiB/s", "85.3 MiB/s", "1.2 GiB/s".
std::u16string FormatRate(uint64_t bytesPerSecond);
// " 42%  total  17%  elapsed 00:00:03  left 00:00:12  85.3 MiB/s  encrypting a.avi", in the
// chosen language: the figures first, so that a line cut to the terminal's width loses only the
// end of the title.
std::u16string FormatProgressLine(const ProgressDisplay& display, uint64_t bytesPerSecond, const std::u16string& title);

// Columns a text takes on a terminal: East Asian wide characters take two.
size_t DisplayColumns(const std::u16string& text);
// The longest start of text that fits in columns, never splitting a surrogate pair.
std::u16string FitColumns(const std::u16string& text, size_t columns);
