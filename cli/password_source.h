#pragma once
// A password given in a file: its first line, UTF-8, without the line end. Pure functions over
// bytes, so that anything may be fed to them.
#include <cstddef>
#include <string>

// Longest first line read from a password source; a longer one is refused.
constexpr size_t kMaxPasswordLineBytes = 65536;

// The first line of bytes as a password. The line ends at the first LF; a CR right before it,
// or at the very end when there is no LF, belongs to the line end. A UTF-8 byte order mark at
// the start is dropped. An empty first line is the empty password; a source with no bytes at
// all, a line that is not strict UTF-8, one that holds a NUL, or one longer than
// kMaxPasswordLineBytes is refused with a reason in *error.
bool PasswordFromBytes(const std::string& bytes, std::u16string* password, std::u16string* error);

// Strict UTF-8 to UTF-16: no overlong forms, surrogates or values above U+10FFFF.
bool DecodeStrictUtf8(const char* bytes, size_t length, std::u16string* text);
