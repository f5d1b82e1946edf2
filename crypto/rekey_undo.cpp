/*
 * Keeps the bytes that a password change replaces in a checksummed file beside the container, so
 * that a change stopped half-way can be undone. Saving encodes a RekeyUndo into a record and
 * flushes it to a new file. Rolling back reads the record, sorts it into one of the Found cases,
 * compares it with the open container and writes the old bytes back before deleting the file. The
 * steps share no memory, only the two files and the last error code, which is restored where
 * cleanup could overwrite it.
 */
#include "crypto/rekey_undo.h"

#include <cstring>

#include "crypto/md5.h"
#include "platform/errors.h"
#include "platform/file_system.h"

using namespace platform;

namespace {

constexpr char kMagic[8] = {'z', 'l', 'v', 'u', 'n', 'd', 'o', '1'};
constexpr uint32_t kRecordSize = 108;
// The checksum covers everything before itself: 108 - 16 = 92 bytes.
constexpr uint32_t kSummedSize = kRecordSize - 16;

// kStrong is a whole record with the second magic, which is recognised here but not decoded;
// kCutShort also covers records whose length, magic or checksum does not fit.
enum class Found { kNone, kCutShort, kWhole, kUnreadable, kStrong };
constexpr char kStrongMagic[8] = {'z', 'l', 'v', 'u', 'n', 'd', 'o', '2'};

void Encode(const RekeyUndo& undo, uint8_t record[kRecordSize]) {
  memcpy(record, kMagic, 8);
  for (int i = 0; i < 8; ++i) record[8 + i] = static_cast<uint8_t>(undo.containerSize >> (8 * i));
  memcpy(record + 16, undo.oldHeader, kHeaderSize);
  memcpy(record + 44, undo.oldCheck, kCheckSize);
  memcpy(record + 60, undo.newKey, 16);
  memcpy(record + 76, undo.newCheck, kCheckSize);
  MD5Context md5;
  MD5Init(&md5);
  MD5Update(&md5, record, kSummedSize);
  MD5Final(&md5, record + kSummedSize);
}

bool Decode(const uint8_t record[kRecordSize], RekeyUndo* undo) {
  uint8_t sum[16];
  MD5Context md5;
  MD5Init(&md5);
  MD5Update(&md5, record, kSummedSize);
  MD5Final(&md5, sum);
  // Nothing is stored in undo until both magic and checksum match, so a rejected record leaves it
  // unchanged.
  if (memcmp(record, kMagic, 8) != 0 || memcmp(sum, record + kSummedSize, 16) != 0) return false;
  undo->containerSize = 0;
  // Runs from the highest byte down, the reverse of Encode, so that record[8] ends up lowest.
  for (int i = 7; i >= 0; --i) undo->containerSize = (undo->containerSize << 8) | record[8 + i];
  memcpy(undo->oldHeader, record + 16, kHeaderSize);
  memcpy(undo->oldCheck, record + 44, kCheckSize);
  memcpy(undo->newKey, record + 60, 16);
  memcpy(undo->newCheck, record + 76, kCheckSize);
  return true;
}

Found ReadUndo(const std::u16string& container, RekeyUndo* undo) {
  uint32_t before = LastErrorCode();
  uint8_t record[kMaxRekeyUndoRecord];
  uint32_t done = 0;
  if (!ReadRekeyUndoRecord(container, record, &done)) {
    uint32_t error = LastErrorCode();
    if (error != kErrorFileNotFound && error != kErrorPathNotFound) return Found::kUnreadable;
    // No undo file is the usual case, not an error: the caller's last error stays as it was.
    SetLastErrorCode(before);
    return Found::kNone;
  }
  // The magic is tested before the length, or a record of the other format would be taken for a
  // damaged one of this format. Passing done as the expected size leaves only the checksum and the
  // minimum length to decide.
  if (done >= 8 && memcmp(record, kStrongMagic, 8) == 0)
    return IsWholeRekeyUndoRecord(record, done, kStrongMagic, done) ? Found::kStrong : Found::kCutShort;
  return done == kRecordSize && Decode(record, undo) ? Found::kWhole : Found::kCutShort;
}

bool ReadAt(FileHandle file, uint64_t offset, void* bytes, uint32_t count) {
  uint32_t done = 0;
  return FileReadAt(file, offset, bytes, count, &done) && done == count;
}

bool WriteAt(FileHandle file, uint64_t offset, const void* bytes, uint32_t count) {
  return FileSeek(file, static_cast<int64_t>(offset), kSeekBegin) && FileWriteAll(file, bytes, count);
}

// The container holds, in each of the two places, either the old bytes or the new ones, and is
// otherwise as the undo file saw it: the undo file belongs to it.
bool Belongs(FileHandle container, const RekeyUndo& undo) {
  uint64_t size = 0;
  uint8_t header[kHeaderSize], check[kCheckSize];
  // The minimum size keeps size - kCheckSize from wrapping below zero in the second read.
  if (!FileGetSize(container, &size) || size != undo.containerSize || size < kHeaderSize + kCheckSize ||
      !ReadAt(container, 0, header, kHeaderSize) || !ReadAt(container, size - kCheckSize, check, kCheckSize))
    return false;
  const uint8_t* key = header + 12;
  // The first 12 header bytes must be the old ones, as only the key block may differ. Key and
  // check value are compared separately, so a new key with an old check value, left by a stop
  // between the two writes, is accepted.
  return memcmp(header, undo.oldHeader, 12) == 0 &&
         (memcmp(key, undo.oldHeader + 12, 16) == 0 || memcmp(key, undo.newKey, 16) == 0) &&
         (memcmp(check, undo.oldCheck, kCheckSize) == 0 || memcmp(check, undo.newCheck, kCheckSize) == 0);
}

}  // namespace

std::u16string RekeyUndoPath(const std::u16string& container) { return container + u".rekey-undo"; }

int SaveRekeyUndo(const std::u16string& container, const RekeyUndo& undo) {
  uint8_t record[kRecordSize];
  Encode(undo, record);
  return SaveRekeyUndoRecord(container, record, kRecordSize);
}

int SaveRekeyUndoRecord(const std::u16string& container, const uint8_t* record, uint32_t size) {
  std::u16string path = RekeyUndoPath(container);
  // kCreateNew makes an existing undo file an error: overwriting it could lose the only copy of
  // the old bytes.
  FileHandle file = FileOpen(path.c_str(), kAccessWrite, kShareNone, kCreateNew);
  if (!file) return 0;
  bool saved = FileWriteAll(file, record, size) && FileFlush(file);
  // Taken before closing and deleting, which may set an error of their own.
  uint32_t error = LastErrorCode();
  FileClose(file);
  if (saved) return 1;
  DeleteFileAt(path);
  SetLastErrorCode(error);
  return 0;
}

int DropRekeyUndo(const std::u16string& container) { return DeleteFileAt(RekeyUndoPath(container)); }

int RollBackInterruptedRekey(FileHandle container, const std::u16string& path) {
  RekeyUndo undo;
  switch (ReadUndo(path, &undo)) {
    case Found::kNone: return 1;
    case Found::kUnreadable: return 0;
    case Found::kCutShort: return DropRekeyUndo(path);
    case Found::kStrong: SetLastErrorCode(kErrorInterruptedRekey); return 0;  // for the format-2 code
    case Found::kWhole: break;
  }
  // A record that does not fit this container changes nothing in it; the undo file is just deleted
  // below.
  if (Belongs(container, undo)) {
    bool restored = WriteAt(container, 0, undo.oldHeader, kHeaderSize) &&
                    WriteAt(container, undo.containerSize - kCheckSize, undo.oldCheck, kCheckSize) &&
                    FileFlush(container);
    // The undo file stays after a failure, so a later open can try again; Belongs still accepts a
    // container that was restored only in part.
    if (!restored) return 0;
  }
  return DropRekeyUndo(path);
}

bool HasInterruptedRekey(const std::u16string& path) {
  RekeyUndo undo;
  Found found = ReadUndo(path, &undo);
  return found == Found::kWhole || found == Found::kStrong;
}

int ReadRekeyUndoRecord(const std::u16string& container, uint8_t* record, uint32_t* size) {
  FileHandle file = FileOpen(RekeyUndoPath(container).c_str(), kAccessRead, kShareRead, kOpenExisting);
  if (!file) return 0;
  *size = 0;
  // record must have room for kMaxRekeyUndoRecord bytes, whatever the file's length; anything
  // beyond that is not read.
  bool read = FileRead(file, record, kMaxRekeyUndoRecord, size);
  uint32_t error = LastErrorCode();
  FileClose(file);
  if (!read) SetLastErrorCode(error);
  return read ? 1 : 0;
}

bool IsWholeRekeyUndoRecord(const uint8_t* record, uint32_t size, const char magic[8], uint32_t expectedSize) {
  // 24 is the 8-byte magic plus the 16-byte sum; a smaller size could make size - 16 wrap around
  // below.
  if (size != expectedSize || size < 24 || memcmp(record, magic, 8) != 0) return false;
  uint8_t sum[16];
  MD5Context md5;
  MD5Init(&md5);
  MD5Update(&md5, record, size - 16);
  MD5Final(&md5, sum);
  return memcmp(sum, record + size - 16, 16) == 0;
}
