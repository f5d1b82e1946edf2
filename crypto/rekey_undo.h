#pragma once
// What makes a password change survive a crash at any moment. A change rewrites the key block in
// the header and the check value at the end: two writes. Before either, the bytes they replace
// (and the ones they will put there) are saved in an undo file beside the container and flushed;
// after both, the container is flushed and the undo file deleted. An undo file found later means
// the change may have stopped half-way: an open for writing puts the old bytes back first, and an
// open for reading refuses with kErrorInterruptedRekey, as the container may hold one half of each.
//
// The undo file, "<container>.rekey-undo", 108 bytes, integers little-endian:
//   0   8  magic "zlvundo1"
//   8   8  the container's size
//   16  28 the old header
//   44  16 the old check value
//   60  16 the new key block
//   76  16 the new check value
//   92  16 MD5 of bytes 0-91: an undo file cut short by a crash is told from a whole one
#include <cstdint>
#include <string>

#include "crypto/container_header.h"
#include "platform/file.h"

// An application's own error code (bit 29 set): an open for reading met an undo file.
constexpr uint32_t kErrorInterruptedRekey = 0x20000001;

struct RekeyUndo {
  uint64_t containerSize = 0;
  uint8_t oldHeader[kHeaderSize] = {};
  uint8_t oldCheck[kCheckSize] = {};
  uint8_t newKey[16] = {};
  uint8_t newCheck[kCheckSize] = {};
};

std::u16string RekeyUndoPath(const std::u16string& container);

// Writes and flushes the undo file of a change about to be made; it must not exist yet.
// Returns 1, or 0 with the system's error (nothing is left behind then).
int SaveRekeyUndo(const std::u16string& container, const RekeyUndo& undo);
// Deletes the undo file once the container holds what it should and is flushed.
int DropRekeyUndo(const std::u16string& container);

// For an open for writing, with the container open for reading and writing: puts back what an
// interrupted change replaced, flushes, and deletes the undo file. An undo file that was cut
// short (the change never touched the container) or that does not fit this container is deleted.
// Returns 1 (also when there was nothing to do), or 0 with the system's error.
int RollBackInterruptedRekey(platform::FileHandle container, const std::u16string& path);
// For an open for reading: 1 when a whole undo file lies beside the container.
bool HasInterruptedRekey(const std::u16string& path);

// A format-2 change keeps its own record in the same undo file (crypto/container_v2_rekey.h):
// magic "zlvundo2", then its fields, then MD5 of all that. These save and read such a record
// with the same rules as the format-1 one; a format-1 open meets it as an interrupted change
// (kErrorInterruptedRekey) and leaves it alone, and HasInterruptedRekey sees it when whole.
constexpr uint32_t kMaxRekeyUndoRecord = 256;
int SaveRekeyUndoRecord(const std::u16string& container, const uint8_t* record, uint32_t size);
// 1 with the undo file's bytes (*size, at most kMaxRekeyUndoRecord) when one exists; 0 with
// kErrorFileNotFound when there is none, or with the system's error.
int ReadRekeyUndoRecord(const std::u16string& container, uint8_t* record, uint32_t* size);
// Whether record (size bytes) starts with magic and ends with the MD5 of what precedes it.
bool IsWholeRekeyUndoRecord(const uint8_t* record, uint32_t size, const char magic[8], uint32_t expectedSize);
