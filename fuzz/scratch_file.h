#pragma once
// Files the fuzz targets work on. CEncryptFile works on paths, so each input is written into a
// file of a private folder in memory (/dev/shm), and nothing is written anywhere else.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A file name inside the private folder, which is made on first use and removed at exit. The
// folder lies under $ZELVOR_FUZZ_SCRATCH when set, else /dev/shm, else the temporary folder.
std::u16string ScratchPath(const char* name);
bool WriteWholeFile(const std::u16string& path, const uint8_t* data, size_t size);
std::string ReadWholeFile(const std::u16string& path);  // empty when it cannot be read

}  // namespace fuzz
