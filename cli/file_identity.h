#pragma once
// What tells one version of a file at a path from another without reading it: its device and
// file number where the system gives them, its size and its modification time to the finest
// unit the system keeps. A container rewritten in place keeps its number but not its time.
#include <cstdint>
#include <string>

struct FileIdentity {
  bool exists = false;
  uint64_t device = 0, file = 0, size = 0;
  int64_t modifiedSeconds = 0;   // since 1970-01-01 UTC
  int64_t modifiedFraction = 0;  // nanoseconds within the second
  bool operator==(const FileIdentity& other) const {
    return exists == other.exists && device == other.device && file == other.file && size == other.size &&
           modifiedSeconds == other.modifiedSeconds && modifiedFraction == other.modifiedFraction;
  }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of what path names now, following links; exists is false when nothing can be looked at.
FileIdentity CurrentFileIdentity(const std::u16string& path);
