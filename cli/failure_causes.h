#pragma once
// What zlv says when the system refused something: the cause behind an error code, and the
// cause behind a batch message that does not name one.
#include <cstdint>
#include <string>

// The cause of an error code met on path, in words: "permission denied", "no such file", ...
// A folder refused with access denied is said to be a folder.
std::u16string CauseOf(uint32_t errorCode, const std::u16string& path);

// Why a container did not open: not a container, or the cause with "cannot open it".
std::u16string OpenFailure(uint32_t errorCode, const std::u16string& path);

// Why the file job could not be prepared for source: its message for zlv, with the cause found
// by looking at the files again (the source that is no container, the output that cannot be
// created). errorCode is the system's code the job left.
std::u16string WhyJobNotPrepared(bool encrypt, const std::u16string& source, const std::u16string& destination,
                                 uint32_t errorCode);
