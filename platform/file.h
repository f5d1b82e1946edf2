#pragma once
// Files with Windows' access, sharing and creation-disposition rules and 64-bit positions.
// Every operation returns nonzero on success and 0 on failure, leaving the last-error code.
#include <cstdint>

namespace platform {

using FileHandle = void*;  // null when closed

enum FileAccess : uint32_t { kAccessRead = 1, kAccessWrite = 2, kAccessReadWrite = 3 };
enum FileShare : uint32_t { kShareNone = 0, kShareRead = 1, kShareWrite = 2, kShareReadWrite = 3 };
// Numbered as Windows numbers them.
enum CreationDisposition : uint32_t {
  kCreateNew = 1,
  kCreateAlways = 2,
  kOpenExisting = 3,
  kOpenAlways = 4,
  kTruncateExisting = 5,
};
enum SeekOrigin : uint32_t { kSeekBegin = 0, kSeekCurrent = 1, kSeekEnd = 2 };

// How FileOpen treats what it finds at the name, beyond Windows' rules.
enum FileOpenOptions : uint32_t {
  kOpenRegular = 0,    // a regular file only; a FIFO or a device fails with kErrorBadFileType
  kOpenNoLink = 1,     // a link at the name is not followed: it fails with kErrorCantAccessFile
  kOpenAnyKind = 2,    // a pipe or a device too, as a person may name one (a password file); a
                       // FIFO's open then waits for its writer
  kOpenPrivate = 4,    // a file created by this open is readable and writable by its owner only
};

// kCreateNew never follows a link: an existing name, a link too, fails with kErrorFileExists.
// Returns null on failure. Opening a folder fails with access denied; so does write access to
// a file whose read-only attribute (on POSIX: no write permission bit) is set. Unless options
// allow any kind, the open never waits (a FIFO with no writer, on POSIX) and refuses what is not
// a regular file, so that a name planted in a shared folder can neither hang nor feed a run.
FileHandle FileOpen(const char16_t* path, uint32_t access, uint32_t share, CreationDisposition disposition,
                    uint32_t options = kOpenRegular);
void FileClose(FileHandle file);

// *done receives the bytes transferred; a read at the end of the file succeeds with 0.
int FileRead(FileHandle file, void* buffer, uint32_t count, uint32_t* done);
int FileWrite(FileHandle file, const void* buffer, uint32_t count, uint32_t* done);
// Reads at offset without using or moving any position the other calls share, so several
// threads may read one handle at once. *done is short only at the end of the file.
int FileReadAt(FileHandle file, uint64_t offset, void* buffer, uint32_t count, uint32_t* done);
// Writes all count bytes or fails; a short write that the system reports as success is
// retried for the rest, so that a full disk surfaces as kErrorDiskFull.
int FileWriteAll(FileHandle file, const void* buffer, uint32_t count);
int FileSeek(FileHandle file, int64_t offset, SeekOrigin origin, uint64_t* newPosition = nullptr);
int FileGetSize(FileHandle file, uint64_t* size);
int FileSetEnd(FileHandle file);  // cuts or extends the file at the current position
// Writes the file's data through to the disk (fsync; FlushFileBuffers).
int FileFlush(FileHandle file);

// True when file may be trusted as written by the owner of reference in a folder that others may
// write: a regular file with a single link, with the same owner as reference (on Windows: the same
// owner SID), and (on POSIX) writable by nobody but its owner.
bool FileIsPrivateLike(FileHandle file, FileHandle reference);

}  // namespace platform
