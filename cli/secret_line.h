#pragma once
// Reading a line that may be a password. The text gets room for the whole line before the first
// byte and never grows: a std::string that grows moves what it held to a larger buffer and
// frees the old one unwiped, leaving a copy of the password in memory.
#include <cstddef>
#include <functional>
#include <string>

// What ReadSecretLine asks for each byte: 1 with *c set, 0 at the end of input, -1 on an
// error or an interrupt.
using ReadOneByte = std::function<int(char* c)>;

// Reads bytes into *bytes up to and including the first LF, the end of input or limit bytes,
// whichever comes first. False on an error (what was read stays in *bytes, for the caller to
// wipe).
bool ReadSecretLine(const ReadOneByte& readByte, size_t limit, std::string* bytes);
