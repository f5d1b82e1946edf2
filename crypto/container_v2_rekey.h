#pragma once
// A strong container's password change in place: bytes 28..115 only (cost, salt, wrap nonce, the
// file key wrapped anew), as safe against a crash as a format-1 change. Before the write, the
// bytes it replaces and the ones it puts there are saved in the undo file beside the container
// (see rekey_undo.h), flushed; after it, the container is flushed and the undo file deleted.
// An undo file found by a later change puts the old bytes back first; readers refuse meanwhile.
//
// The record, 236 bytes: "zlvundo2", the container's size (8), its old bytes 0..115, the new
// bytes 28..115, MD5 of all that.
#include <cstdint>
#include <string>

#include "crypto/container_v2_layout.h"
#include "platform/file.h"

// True when the file at path starts with the strong magic (it may still be damaged).
bool IsStrongContainerFile(const std::u16string& path);

// Tests oldPassword and writes the new key block under newPassword, with newCost or, when null,
// the container's own. Returns 1, or 0 with kErrorInvalidPassword (the old password does not
// open it), kErrorInvalidData (no sound strong container) or the system's error.
int ChangeStrongPassword(const std::u16string& path, const char16_t* oldPassword, const char16_t* newPassword,
                         const Argon2Cost* newCost);

// For the change's open for writing: puts back what an interrupted change replaced, flushes, and
// deletes the undo file; a cut-short one, or one that does not fit, is deleted. Returns 1 (also
// when there was nothing to do), or 0 with the system's error.
int RollBackStrongRekey(platform::FileHandle container, const std::u16string& path);
