/*
 * Replaces a strong container's key block in place so that a new password opens it, while the file
 * key, the name and the chunks stay as they are. ChangeStrongPassword settles any undo file left
 * by an earlier change, unwraps the file key with the old password and wraps it anew in a copy of
 * the header. WriteGuarded then saves both versions of bytes 28..115 before it overwrites them,
 * and deletes the undo file last. RollBackStrongRekey reads the same record and restores the old
 * bytes when it fits the container.
 */
#include "crypto/container_v2_rekey.h"

#include <cstring>

#include "crypto/container_v2_keys.h"
#include "crypto/container_v2_writer.h"
#include "crypto/md5.h"
#include "crypto/password_keys.h"
#include "crypto/rekey_undo.h"
#include "platform/errors.h"

using namespace platform;

namespace {

constexpr char kMagic[8] = {'z', 'l', 'v', 'u', 'n', 'd', 'o', '2'};
constexpr uint32_t kRekeyed = kV2HeaderSize - kV2RekeyedFirst;  // 88 bytes
// Offsets in the record: magic 0, container size 8, old header 16, new bytes 132, MD5 220; 236
// bytes in all.
constexpr uint32_t kRecordSize = 8 + 8 + kV2HeaderSize + kRekeyed + 16;

struct StrongUndo {
  uint64_t containerSize;
  uint8_t oldHeader[kV2HeaderSize];
  uint8_t newBytes[kRekeyed];
};

int Fail(uint32_t code) {
  SetLastErrorCode(code);
  return 0;
}

void Encode(const StrongUndo& undo, uint8_t record[kRecordSize]) {
  memcpy(record, kMagic, 8);
  for (int i = 0; i < 8; ++i) record[8 + i] = static_cast<uint8_t>(undo.containerSize >> (8 * i));
  memcpy(record + 16, undo.oldHeader, kV2HeaderSize);
  memcpy(record + 16 + kV2HeaderSize, undo.newBytes, kRekeyed);
  MD5Context md5;
  MD5Init(&md5);
  MD5Update(&md5, record, kRecordSize - 16);
  MD5Final(&md5, record + kRecordSize - 16);
}

// Checks nothing itself: the record must have passed IsWholeRekeyUndoRecord. The size is rebuilt
// from its highest byte, record[15], down to record[8].
void Decode(const uint8_t record[kRecordSize], StrongUndo* undo) {
  undo->containerSize = 0;
  for (int i = 7; i >= 0; --i) undo->containerSize = (undo->containerSize << 8) | record[8 + i];
  memcpy(undo->oldHeader, record + 16, kV2HeaderSize);
  memcpy(undo->newBytes, record + 16 + kV2HeaderSize, kRekeyed);
}

bool ReadAt(FileHandle file, uint64_t offset, void* bytes, uint32_t count) {
  uint32_t done = 0;
  return FileReadAt(file, offset, bytes, count, &done) && done == count;
}

// The flush is part of success, because callers go on to delete the undo file.
bool WriteRekeyed(FileHandle file, const uint8_t* bytes) {
  return FileSeek(file, kV2RekeyedFirst, kSeekBegin) && FileWriteAll(file, bytes, kRekeyed) && FileFlush(file);
}

// The container is as the undo file saw it, holding either the old bytes 28..115 or the new ones.
bool Belongs(FileHandle container, const StrongUndo& undo) {
  uint64_t size = 0;
  uint8_t header[kV2HeaderSize];
  if (!FileGetSize(container, &size) || size != undo.containerSize || !ReadAt(container, 0, header, kV2HeaderSize))
    return false;
  return memcmp(header, undo.oldHeader, kV2RekeyedFirst) == 0 &&
         (memcmp(header + kV2RekeyedFirst, undo.oldHeader + kV2RekeyedFirst, kRekeyed) == 0 ||
          memcmp(header + kV2RekeyedFirst, undo.newBytes, kRekeyed) == 0);
}

// Writes newHeader's bytes 28..115 over file's, under the protection of the undo file.
int WriteGuarded(FileHandle file, const std::u16string& path, const StrongUndo& undo) {
  uint8_t record[kRecordSize];
  Encode(undo, record);
  if (!SaveRekeyUndoRecord(path, record, kRecordSize)) return 0;
  // A failed deletion counts as a failed change: a leftover undo file would make the next change
  // put the old bytes back, and the new password would stop working.
  if (WriteRekeyed(file, undo.newBytes) && DropRekeyUndo(path)) return 1;
  uint32_t error = LastErrorCode();
  // The undo file goes only once the old bytes are back and flushed; otherwise it stays for a
  // later rollback.
  if (WriteRekeyed(file, undo.oldHeader + kV2RekeyedFirst)) DropRekeyUndo(path);
  return Fail(error);
}

}  // namespace

bool IsStrongContainerFile(const std::u16string& path) {
  FileHandle file = FileOpen(path.c_str(), kAccessRead, kShareReadWrite, kOpenExisting);
  if (!file) return false;
  uint8_t magic[4];
  bool strong = ReadAt(file, 0, magic, sizeof magic) && IsContainerV2(magic, sizeof magic);
  FileClose(file);
  return strong;
}

int RollBackStrongRekey(FileHandle container, const std::u16string& path) {
  uint8_t record[kMaxRekeyUndoRecord];
  uint32_t size = 0;
  // Having no undo file is the normal case, so the caller's error code is put back afterwards.
  uint32_t before = LastErrorCode();
  if (!ReadRekeyUndoRecord(path, record, &size)) {
    uint32_t error = LastErrorCode();
    if (error != kErrorFileNotFound && error != kErrorPathNotFound) return 0;
    SetLastErrorCode(before);
    return 1;
  }
  // An incomplete save stops WriteGuarded before it writes the container, so a record cut short
  // has nothing to put back.
  if (!IsWholeRekeyUndoRecord(record, size, kMagic, kRecordSize)) return DropRekeyUndo(path);
  StrongUndo undo;
  Decode(record, &undo);
  if (Belongs(container, undo) && !WriteRekeyed(container, undo.oldHeader + kV2RekeyedFirst)) return 0;
  return DropRekeyUndo(path);
}

int ChangeStrongPassword(const std::u16string& path, const char16_t* oldPassword, const char16_t* newPassword,
                         const Argon2Cost* newCost) {
  FileHandle file = FileOpen(path.c_str(), kAccessReadWrite, kShareNone, kOpenExisting);
  if (!file) return 0;
  StrongUndo undo;
  ContainerV2Header header;
  uint8_t passwordKey[kStrongKeySize], fileKey[kStrongKeySize], newHeader[kV2HeaderSize];
  // The rollback comes before the header is read, so that the old password is tested against the
  // restored key block.
  int result = RollBackStrongRekey(file, path) && FileGetSize(file, &undo.containerSize) &&
               ReadAt(file, 0, undo.oldHeader, kV2HeaderSize);
  if (result && !ParseContainerV2Header(undo.oldHeader, undo.containerSize, &header)) result = 0;
  if (result) {
    result = PasswordKeyV2(oldPassword, header.Salt(), header.cost, passwordKey) &&
             UnwrapFileKey(header.bytes, passwordKey, fileKey);
    // Bytes 0..27 are carried over unchanged; the name's tag covers them, so the name need not be
    // enciphered again.
    memcpy(newHeader, undo.oldHeader, kV2HeaderSize);
    result = result && RewrapHeaderV2(newHeader, fileKey, newPassword, newCost ? *newCost : header.cost);
  }
  if (result) {
    memcpy(undo.newBytes, newHeader + kV2RekeyedFirst, kRekeyed);
    result = WriteGuarded(file, path, undo);
  }
  uint32_t error = LastErrorCode();
  SecureWipe(passwordKey, sizeof passwordKey);
  SecureWipe(fileKey, sizeof fileKey);
  FileClose(file);
  SetLastErrorCode(error);
  return result;
}
