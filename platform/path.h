#pragma once
// Paths are UTF-16 in the core; on POSIX they are UTF-8 at the system's edge.
#include <string>

namespace platform {

#ifdef _WIN32
constexpr char16_t kPathSeparator = u'\\';
constexpr bool kNamesLimitedInUtf8Bytes = false;  // 255 UTF-16 units
#else
constexpr char16_t kPathSeparator = u'/';
constexpr bool kNamesLimitedInUtf8Bytes = true;  // 255 bytes on Linux file systems
#endif

// The part after the last separator, or the whole path when it has none.
std::u16string FileNamePart(const std::u16string& path);
// The part before the last separator, or empty when it has none.
std::u16string FolderPart(const std::u16string& path);
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);

std::string Utf16ToUtf8(const std::u16string& text);
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace platform
