#pragma once
// The Range header of a request, read against a file's size: "bytes=a-b", "bytes=a-" and
// "bytes=-n", one range. A header that does not parse is ignored, as HTTP asks; a request for
// several ranges is answered with the whole file.
#include <cstdint>
#include <string>

enum class RangeKind {
  kWhole,          // no usable Range: the whole file, 200
  kPart,           // 206 with [first, first + length)
  kUnsatisfiable,  // 416 with "bytes */size"
};

struct ByteRange {
  RangeKind kind = RangeKind::kWhole;
  uint64_t first = 0;
  uint64_t length = 0;
};

ByteRange ParseRange(const std::string& header, uint64_t size);
