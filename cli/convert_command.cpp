/*
 * Rewrites containers in the other format, one at a time. ConvertOne opens the old container,
 * WriteConverted copies it piece by piece through WriteStrong or WriteFormat1, and SameContent
 * reads the result back before the rename. The same reader serves the copy and the comparison, so
 * it stays open until both are done. Failures travel as 0 or false beside the system's last error
 * code, which has to be saved before any cleanup call can change it.
 */
#include "cli/convert_command.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "batch/fitted_name.h"
#include "cli/failure_causes.h"
#include "cli/messages.h"
#include "cli/open_reader.h"
#include "crypto/container_reader.h"
#include "crypto/container_v2_writer.h"
#include "crypto/encrypt_file.h"
#include "crypto/password_keys.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"

using namespace platform;

namespace {

constexpr uint32_t kFormat1Piece = 20480;  // whole blocks; WriteData needs 32 bytes of room past them

// Holds plain bytes on their way from the reader to the cipher; wiped when done.
class PlainBuffer {
 public:
  // The size is fixed here and the vector never grows, so no reallocation leaves an unwiped copy
  // of plain bytes behind.
  explicit PlainBuffer(size_t size) : m_bytes(size) {}
  ~PlainBuffer() { SecureWipe(m_bytes.data(), m_bytes.size()); }
  uint8_t* data() { return m_bytes.data(); }

 private:
  std::vector<uint8_t> m_bytes;
};

int ReadPlain(CContainerReader& reader, uint64_t offset, uint8_t* buffer, uint32_t count) {
  uint32_t done = 0;
  if (!reader.Read(offset, buffer, count, &done)) return 0;
  // A read can succeed and still give fewer bytes than asked for. That is made a failure with an
  // error code of its own, or the rest of the buffer would be written as if it were content.
  if (done != count) {
    SetLastErrorCode(kErrorHandleEof);
    return 0;
  }
  return 1;
}

// Writes the head, then the chunks in order. The caller keeps ownership of out and closes it, also
// after a failure.
int WriteStrong(CContainerReader& reader, FileHandle out, const ConvertPlan& plan) {
  CContainerV2Writer writer;
  const std::string name = reader.Format() == 2 ? reader.StoredName() : Utf16ToUtf8(reader.Name());
  const uint64_t plainSize = reader.PlainSize();
  if (!writer.Begin(plan.newPassword.c_str(), plan.cost, name, plainSize) ||
      !FileWriteAll(out, writer.Head().data(), static_cast<uint32_t>(writer.Head().size())))
    return 0;
  PlainBuffer buffer(kV2ChunkStored);
  for (uint64_t chunk = 0; chunk < writer.Chunks(); ++chunk) {
    // Only the last chunk may be shorter: with a plain size of kV2ChunkPlain + 5, chunk 0 is full
    // and chunk 1 starts at kV2ChunkPlain with length 5.
    const uint64_t first = chunk * kV2ChunkPlain;
    const uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(kV2ChunkPlain, plainSize - first));
    // The chunk is sealed in place and its tag goes right behind the data, so one write puts out
    // both. The buffer therefore needs room for the tag past a full chunk.
    if (!ReadPlain(reader, first, buffer.data(), length) ||
        !writer.SealChunk(buffer.data(), length, buffer.data() + length) ||
        !FileWriteAll(out, buffer.data(), length + kGcmTagSize))
      return 0;
  }
  // Flushed before reporting success, so that a late write error shows up while the old container
  // is still there.
  return FileFlush(out);
}

int WriteFormat1(CContainerReader& reader, const std::u16string& path, const ConvertPlan& plan) {
  CEncryptFile container;
  // kCreateNew refuses a name already in use; WriteConverted sees that error code and moves on to
  // the next name.
  if (!container.Create(path.c_str(), reader.Name(), kCreateNew)) return 0;
  container.SetPassword(plan.newPassword.c_str(), 16, 16);
  container.SetDataSize(reader.PlainSize());
  if (!container.BeginData()) return 0;
  PlainBuffer buffer(kFormat1Piece + 32);
  for (uint64_t offset = 0; offset < reader.PlainSize();) {
    // 50000 plain bytes go out as 20480, 20480 and 9040: every piece but the last is full.
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(kFormat1Piece, reader.PlainSize() - offset));
    if (!ReadPlain(reader, offset, buffer.data(), count) || !container.WriteData(buffer.data(), count)) return 0;
    offset += count;
  }
  return container.WriteTrailer() && FileFlush(container.m_hFile);
}

// The new container under the first free partial name beside the old one, created exclusively.
int WriteConverted(CContainerReader& reader, const std::u16string& container, const ConvertPlan& plan,
                   std::u16string* written) {
  for (uint64_t n = 0; n < 1000; ++n) {
    *written = PartialOutputPath(container, n);
    if (plan.format == 1) {
      if (WriteFormat1(reader, *written, plan)) return 1;
    } else {
      FileHandle out = FileOpen(written->c_str(), kAccessWrite, kShareNone, kCreateNew);
      if (out) {
        int done = WriteStrong(reader, out, plan);
        // Closing the file may change the error code that the test below depends on.
        uint32_t error = LastErrorCode();
        FileClose(out);
        SetLastErrorCode(error);
        if (done) return 1;
      }
    }
    uint32_t error = LastErrorCode();
    // Only a taken name leads to another try. After any other error written keeps the name, so
    // that ConvertOne deletes the unfinished file.
    if (error != kErrorFileExists && error != kErrorAlreadyExists) return 0;
    written->clear();  // taken by another file: not ours to delete
  }
  return 0;
}

// The new container opens with the new password and gives the old one's plain bytes.
int SameContent(CContainerReader& old, const std::u16string& path, const ConvertPlan& plan) {
  CContainerReader fresh;
  // The password is checked before the names are compared, since a format-2 name is known only
  // with it.
  if (!fresh.Open(path.c_str()) || !fresh.CheckPassword(plan.newPassword.c_str()) ||
      fresh.Format() != plan.format || fresh.PlainSize() != old.PlainSize() ||
      std::u16string(fresh.Name()) != std::u16string(old.Name()))
    return 0;
  PlainBuffer a(kV2ChunkPlain), b(kV2ChunkPlain);
  for (uint64_t offset = 0; offset < old.PlainSize(); offset += kV2ChunkPlain) {
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(kV2ChunkPlain, old.PlainSize() - offset));
    if (!ReadPlain(old, offset, a.data(), count) || !ReadPlain(fresh, offset, b.data(), count) ||
        memcmp(a.data(), b.data(), count) != 0)
      return 0;
  }
  return 1;
}

bool ConvertOne(const std::u16string& path, const ConvertPlan& plan, CConsole& console) {
  CContainerReader reader;
  if (!OpenReader(path, plan.password, reader, console)) return false;
  // Nothing is rewritten here, even when the plan carries another password or cost, and the
  // container counts as done.
  if (reader.Format() == plan.format) {
    if (!plan.quiet) console.Output(path + u": " + Text(Message::kAlreadyInFormat));
    return true;
  }
  std::u16string written;
  bool converted = WriteConverted(reader, path, plan, &written) != 0;
  // SameContent and Close may both change the code, so the one WriteConverted left is taken first.
  uint32_t error = LastErrorCode();
  bool checked = converted && SameContent(reader, written, plan);
  reader.Close();  // before the rename: Windows replaces no file held open
  if (checked && MoveFileTo(written, path, true)) {
    if (!plan.quiet) console.Output(path + u": " + Text(Message::kDone));
    return true;
  }
  // Three failures, three sources: a failed write keeps the code saved above, a failed comparison
  // gets kErrorInvalidData, and a failed rename has just left its own. The choice must come before
  // DeleteFileAt, which may change the last code.
  if (converted) error = checked ? LastErrorCode() : kErrorInvalidData;
  if (!written.empty()) DeleteFileAt(written);
  Report(console, path, Format(Message::kConvertFailed, {CauseOf(error, path)}));
  return false;
}

}  // namespace

// One failed container does not stop the rest. Ctrl+C is looked at here between containers, and
// pressed during the last one it still gives 130.
int RunConvert(const std::vector<std::u16string>& containers, const ConvertPlan& plan, CConsole& console) {
  bool allDone = true;
  for (const auto& path : containers) {
    if (console.Interrupted()) break;
    if (!ConvertOne(path, plan, console)) allDone = false;
  }
  if (console.Interrupted()) {
    Report(console, Text(Message::kInterrupted));
    return 130;
  }
  return allDone ? 0 : 1;
}
