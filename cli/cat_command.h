#pragma once
// zlv cat: a container's plain bytes, or a range of them, on standard output, deciphered as they
// are written and never stored anywhere.
#include <cstdint>
#include <string>

#include "cli/console.h"

// Writes the plain bytes [offset, offset + length), cut at the plain size. Returns the exit
// status: 0 when all were written, 1 when the container does not open or read, or standard
// output closed, 2 when offset lies past the plain size, 130 after Ctrl+C.
int RunCat(const std::u16string& container, const std::u16string& password, uint64_t offset, uint64_t length,
           CConsole& console);
