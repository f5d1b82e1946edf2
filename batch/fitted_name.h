#pragma once
// Names that fit where a file name may be at most 255 bytes in UTF-8 (Linux file systems), with
// room left for what is added to them: a "(n)" that tells two outputs apart, or the mark of an
// unfinished output. zlv mount and decryption share this rule, so a stored name gives the same
// file name both ways.
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kMaxNameBytes = 255;
constexpr size_t kNumberRoom = 8;  // "(n)" with up to five digits

// The name, or its stem cut character by character until the name and room bytes fit. The
// extension stays, so that players still know the file; it goes only when it alone is too long.
std::u16string FitName(const std::u16string& name, size_t room = kNumberRoom);

// The name a container's output gets where names count bytes: its stored name made safe
// (SafeOutputName) and fitted; when that leaves no usable name ("", "." or ".."), the
// container's own name without ".zlv", fitted, and then "output".
std::u16string FittedStoredName(const std::u16string& storedName, const std::u16string& containerFileName);

// The name an output has while it is written: "a.avi.partial" beside "a.avi", numbered
// "a.avi(n).partial" for n = 1, 2, ... when that is taken; fitted as above, so that it can be
// made wherever its final name can.
std::u16string PartialOutputPath(const std::u16string& output, uint64_t n);
