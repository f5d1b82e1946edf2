#include "batch/zelvor_args.h"

#include "crypto/password_keys.h"
#include "job/large_file.h"

using namespace platform;

CZelvorArgs::CZelvorArgs() : encrypt(0), verb(0) {}

CZelvorArgs::~CZelvorArgs() {
  if (!password.empty()) SecureWipe(&password[0], password.size() * sizeof(char16_t));
}

// Each file is closed again before the next is opened: a path listed twice counts twice.
uint64_t CZelvorArgs::TotalSize() const {
  uint64_t total = 0;
  for (const std::u16string& path : files) {
    CLargeFile file;
    uint64_t size = 0;
    if (file.Open(path.c_str(), kOpenExisting) && FileGetSize(file.m_hFile, &size)) total += size;
  }
  return total;
}
