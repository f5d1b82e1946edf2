/*
 * Fills the caller's string byte by byte through a callback; an LF, when one comes, stays as the
 * last byte.
 */
#include "cli/secret_line.h"

bool ReadSecretLine(const ReadOneByte& readByte, size_t limit, std::string* bytes) {
  bytes->clear();
  bytes->reserve(limit);
  while (bytes->size() < limit) {
    char c = 0;
    int got = readByte(&c);
    if (got < 0) return false;
    if (got == 0) return true;
    bytes->push_back(c);
    if (c == '\n') break;
  }
  return true;
}
