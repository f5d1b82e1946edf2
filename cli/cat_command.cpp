/*
 * Checks the password and the offset before any output, then copies the range in pieces of at most
 * 1 MiB, looking for Ctrl+C before each.
 */
#include "cli/cat_command.h"

#include <algorithm>
#include <vector>

#include "cli/open_reader.h"
#include "cli/messages.h"
#include "crypto/container_reader.h"
#include "platform/errors.h"
#include "platform/path.h"

using namespace platform;

namespace {

constexpr uint32_t kCatBuffer = 1 << 20;

}  // namespace

int RunCat(const std::u16string& container, const std::u16string& password, uint64_t offset, uint64_t length,
           CConsole& console) {
  CContainerReader reader;
  if (!OpenReader(container, password, reader, console)) return 1;
  uint64_t size = reader.PlainSize();
  if (offset > size) {
    Report(console, container, Format(Message::kOffsetPastEnd, {Utf8ToUtf16(std::to_string(size))}));
    return 2;
  }
  // Comparing with what is left avoids overflow in offset + length: size 100, offset 90 and the
  // largest length give 90 + 10 = 100. An offset equal to the size gives an empty range and status
  // 0.
  uint64_t end = offset + std::min(length, size - offset);
  std::vector<uint8_t> buffer(std::min<uint64_t>(kCatBuffer, end - offset));
  for (uint64_t position = offset; position < end;) {
    if (console.Interrupted()) {
      Report(console, Text(Message::kInterrupted));
      return 130;
    }
    uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(buffer.size(), end - position)), done = 0;
    // A short read counts as a failure, and nothing of that piece is written; earlier pieces are
    // already out.
    if (!reader.Read(position, buffer.data(), count, &done) || done != count) {
      if (LastErrorCode() == kErrorDamagedContainer)
        Report(console, container, Format(Message::kDamagedAt, {Utf8ToUtf16(std::to_string(reader.DamagedAt()))}));
      else
        Report(console, container, Text(Message::kReadIncomplete));
      return 1;
    }
    if (!console.OutputBytes(buffer.data(), count)) return 1;  // the reader of the pipe has gone
    position += count;
  }
  return 0;
}
